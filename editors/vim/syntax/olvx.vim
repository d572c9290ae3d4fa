" Vim syntax file
" Language: OLVX text macro files (keyboard macros of the Olvan editor)
" Names are taken without regard to case, and '_' inside a command name is ignored.

if exists("b:current_syntax")
  finish
endif

syn case ignore
" The macro language's word characters: # 0-9 : @ A-Z \ ^ _ a-z
syn iskeyword 35,48-57,58,64-90,92,94,95,97-122

syn match olvxComment /\*.*$/
syn match olvxContinuation /&/
syn match olvxNumber /\v(^|[^#0-9:@A-Za-z\\^_])\zs[0-9][#0-9:@A-Za-z\\^_]*/
syn match olvxCharCode /\v(^|[^#0-9:@A-Za-z\\^_])\zs[#\\][#0-9:@A-Za-z\\^_]*/
syn match olvxLabel /\v(^|[^#0-9:@A-Za-z\\^_])\zs[#0-9:@A-Za-z\\^_]*:\ze([^#0-9:@A-Za-z\\^_]|$)/
syn region olvxString start=/"/ skip=/""/ end=/"/ end=/$/ oneline contains=olvxQuoteDoubled
syn region olvxString start=/'/ skip=/''/ end=/'/ end=/$/ oneline contains=olvxQuoteDoubled
syn match olvxQuoteDoubled /""\|''/ contained

syn keyword olvxJump JTrue JFalse Jump nextgroup=olvxJumpLabel skipwhite skipnl
syn match olvxJumpLabel /[^ \t"'&*][#0-9:@A-Za-z\\^_]*/ contained

syn keyword olvxCommand AddLine Align AltWordSet AppendScrbuff AsciiChart Backspace BegFile BegLine BegScreen
syn keyword olvxCommand CenterLine ChangeFilename CloseWindow Copy CopyBlock CopyOverBlock CurrentFilename
syn keyword olvxCommand CursorDown CursorLeft CursorRight CursorUp Cut DefaultWordSet DelCh DeleteBlock DelLine
syn keyword olvxCommand DelLtWord DelRtWord DelScrbuff DelToEol Dos DropAnchor DupLine EditFile EndFile EndLine
syn keyword olvxCommand EndPara EndScreen Escape ExecuteScrap Exit File FillBlock Find FindReplace FirstNonWhite
syn keyword olvxCommand Flip GetPrev GetScrbuff GExit GFile GoBack GotoBlockBeg GotoBlockEnd GotoColumn GotoLine
syn keyword olvxCommand GPQuit GrabScreen GrowWindow GSave HalfPgDn HalfPgUp HorizontalWindow InputCh InsertDate
syn keyword olvxCommand InsertLine InsertTime isBegLine isCurrChar isCursorInBlock isEmptyLine isEndLine isFirstLine
syn keyword olvxCommand MacroBegin MacroQuit MacroQuitFalse MacroQuitTrue MacroRead MacroRecord MacroWrite
syn keyword olvxCommand MainMenu MakeBotOfScreen MakeCtrOfScreen MakeTopOfScreen MarkBlockBegin MarkBlockEnd
syn keyword olvxCommand MarkCharacter MarkColumn MarkLine MarkWord Match MoveBlock NewFile NextFile NextPara
syn keyword olvxCommand NextWindow OneWindow PageDown PageUp Paste PasteOver Pause PQuit PrevFile PrevPara
syn keyword olvxCommand PrevPosition PrevWindow PrintAll PrintBlock PrintEject Purge QuickHelp Quit ReadBlock
syn keyword olvxCommand RepeatCmd RepeatFind ResizeWindow RestoreSettings Return SaveFile SaveSettings ScreenLeft
syn keyword olvxCommand ScreenRight ScrollDown ScrollUp SetAutoIndentMode SetCtabwidth SetEGA25 SetEGA43 SetInsMode
syn keyword olvxCommand SetPrintBotMargin SetPrintDevice SetPrintLeftMargin SetPrintLineSpacing SetPrintPageSize
syn keyword olvxCommand SetPrintTopMargin SetPtabWidth SetRmargin SetScreenOff SetScreenOn SetSoundOff SetSoundOn
syn keyword olvxCommand SetTabType SetVarTabStops SetWordWrapMode Shell ShiftLeft ShiftRight ShowEntryScreen
syn keyword olvxCommand ShrinkWindow Sort SpacesToTabs SplitLine StoreScrbuff TabLt TabRt TabsToSpaces ToggleBakups
syn keyword olvxCommand ToggleBoxDraw ToggleBoxType ToggleCenterFinds ToggleEGA43 ToggleEnterMatching ToggleIndent
syn keyword olvxCommand ToggleInsert TogglePrintLineNumbers TogglePrintPause ToggleShowCurrChar ToggleSmartTabs
syn keyword olvxCommand ToggleSortCaseInsensitive ToggleSortDescending ToggleSwap ToggleTabsExpand ToggleTabsOut
syn keyword olvxCommand ToggleVarTabs ToggleWordWrap UndoCursorline UnKill UnknownCommand UnmarkBlock Upper
syn keyword olvxCommand WordLeft WordRight WrapPara WriteBlock ZoomWindow
syn keyword olvxCommand olvxCommand isLastLine JoinLine KillFile LineDown LineUp ListFiles Literal Lower

" A key spec: the first token of a line when it stands in column 1.
syn match olvxKeySpec /^[^ \t*]\S*/
syn match olvxCommentLine /^\*.*$/

hi def link olvxCommentLine Comment
hi def link olvxComment Comment
hi def link olvxKeySpec Function
hi def link olvxCommand Statement
hi def link olvxJump Conditional
hi def link olvxJumpLabel Label
hi def link olvxLabel Label
hi def link olvxString String
hi def link olvxQuoteDoubled SpecialChar
hi def link olvxCharCode Character
hi def link olvxNumber Number
hi def link olvxContinuation Operator

let b:current_syntax = "olvx"
