" OLVX text macro files: *.omt, and text files whose content is macros: the header comment that
" olvx /T writes, or a first line (after comments and empty lines) that defines a macro: a key
" name in column 1, then a command, a string or a character code.
autocmd BufRead,BufNewFile *.omt setfiletype olvx
autocmd BufRead * if &filetype ==# '' || &filetype ==# 'text' | call s:OlvxDetect() | endif

" BEGIN generated keywords (make editor-keywords), from the key and command tables.
let s:olvx_first_definition = '\V\c\^\%(@greycursorright\|@greycursordown\|@greycursorleft\|@greycursorup\|^centercursor\|^cursorright\|centercursor\|^cursordown\|^cursorleft\|cursorright\|@backspace\|@greyenter\|^backspace\|^greyenter\|cursordown\|cursorleft\|@greyhome\|@greypgdn\|@greypgup\|^cursorup\|backspace\|greyenter\|@greydel\|@greyend\|@greyins\|cursorup\|@escape\|@enter\|@grey*\|@grey+\|@grey-\|@grey/\|^break\|^enter\|^grey*\|^grey+\|^grey-\|^grey/\|^prtsc\|escape\|^home\|^pgdn\|^pgup\|enter\|grey*\|grey+\|grey-\|#del\|#f10\|#f11\|#f12\|#ins\|#tab\|@f10\|@f11\|@f12\|@tab\|^del\|^end\|^f10\|^f11\|^f12\|^ins\|^tab\|home\|pgdn\|pgup\|#f1\|#f2\|#f3\|#f4\|#f5\|#f6\|#f7\|#f8\|#f9\|@f1\|@f2\|@f3\|@f4\|@f5\|@f6\|@f7\|@f8\|@f9\|^f1\|^f2\|^f3\|^f4\|^f5\|^f6\|^f7\|^f8\|^f9\|del\|end\|f10\|f11\|f12\|ins\|tab\|@''\|@,\|@-\|@.\|@/\|@0\|@1\|@2\|@3\|@4\|@5\|@6\|@7\|@8\|@9\|@;\|@=\|@[\|@\\\|@]\|@`\|@a\|@b\|@c\|@d\|@e\|@f\|@g\|@h\|@i\|@j\|@k\|@l\|@m\|@n\|@o\|@p\|@q\|@r\|@s\|@t\|@u\|@v\|@w\|@x\|@y\|@z\|^-\|^2\|^6\|^[\|^\\\|^]\|^a\|^b\|^c\|^d\|^e\|^f\|^g\|^h\|^i\|^j\|^k\|^l\|^m\|^n\|^o\|^p\|^q\|^r\|^s\|^t\|^u\|^v\|^w\|^x\|^y\|^z\|f1\|f2\|f3\|f4\|f5\|f6\|f7\|f8\|f9\|/\|`\|~\)\%(_\S\*\)\?\s\+\%(\%(ToggleSortCaseInsensitive\|TogglePrintLineNumbers\|ToggleSortDescending\|SetPrintLineSpacing\|ToggleEnterMatching\|SetPrintLeftMargin\|ToggleShowCurrChar\|SetAutoIndentMode\|SetPrintBotMargin\|SetPrintTopMargin\|ToggleCenterFinds\|HorizontalWindow\|SetPrintPageSize\|TogglePrintPause\|ToggleTabsExpand\|CurrentFilename\|isCursorInBlock\|MakeBotOfScreen\|MakeCtrOfScreen\|MakeTopOfScreen\|RestoreSettings\|SetWordWrapMode\|ShowEntryScreen\|ToggleSmartTabs\|ChangeFilename\|DefaultWordSet\|MacroQuitFalse\|MarkBlockBegin\|SetPrintDevice\|SetVarTabStops\|ToggleWordWrap\|UndoCursorline\|UnknownCommand\|AppendScrbuff\|CopyOverBlock\|FirstNonWhite\|MacroQuitTrue\|MarkCharacter\|ToggleBoxDraw\|ToggleBoxType\|ToggleTabsOut\|ToggleVarTabs\|ExecuteScrap\|GotoBlockBeg\|GotoBlockEnd\|MarkBlockEnd\|PrevPosition\|ResizeWindow\|SaveSettings\|SetCtabwidth\|SetPtabWidth\|SetScreenOff\|ShrinkWindow\|SpacesToTabs\|StoreScrbuff\|TabsToSpaces\|ToggleBakups\|ToggleIndent\|ToggleInsert\|CloseWindow\|CursorRight\|DeleteBlock\|FindReplace\|isEmptyLine\|isFirstLine\|MacroRecord\|ScreenRight\|SetScreenOn\|SetSoundOff\|ToggleEGA43\|UnmarkBlock\|AltWordSet\|AsciiChart\|CenterLine\|CursorDown\|CursorLeft\|DelScrbuff\|DropAnchor\|GetScrbuff\|GotoColumn\|GrabScreen\|GrowWindow\|InsertDate\|InsertLine\|InsertTime\|isCurrChar\|isLastLine\|MacroBegin\|MacroWrite\|MarkColumn\|NextWindow\|PrevWindow\|PrintBlock\|PrintEject\|RepeatFind\|ScreenLeft\|ScrollDown\|SetInsMode\|SetRmargin\|SetSoundOn\|SetTabType\|ShiftRight\|ToggleSwap\|WriteBlock\|ZoomWindow\|Backspace\|BegScreen\|CopyBlock\|DelLtWord\|DelRtWord\|EndScreen\|FillBlock\|isBegLine\|isEndLine\|ListFiles\|MacroQuit\|MacroRead\|MoveBlock\|OneWindow\|PasteOver\|QuickHelp\|ReadBlock\|RepeatCmd\|ShiftLeft\|SplitLine\|WordRight\|CursorUp\|DelToEol\|EditFile\|GotoLine\|HalfPgDn\|HalfPgUp\|JoinLine\|KillFile\|LineDown\|MainMenu\|MarkLine\|MarkWord\|NextFile\|NextPara\|PageDown\|PrevFile\|PrevPara\|PrintAll\|SaveFile\|ScrollUp\|SetEGA25\|SetEGA43\|WordLeft\|WrapPara\|AddLine\|BegFile\|BegLine\|DelLine\|DupLine\|EndFile\|EndLine\|EndPara\|GetPrev\|InputCh\|Literal\|NewFile\|Escape\|GoBack\|GPQuit\|LineUp\|PageUp\|Return\|UnKill\|Align\|DelCh\|GExit\|GFile\|GSave\|Lower\|Match\|Paste\|Pause\|PQuit\|Purge\|Shell\|TabLt\|TabRt\|Upper\|Copy\|Exit\|File\|Find\|Flip\|Quit\|Sort\|Cut\|Dos\|JFalse\|JTrue\|Jump\)\>\|\["''#]\)'
" END generated keywords

function! s:OlvxDetect() abort
  if getline(2) =~# '^\* Converted by OLVX from:'
    setlocal filetype=olvx
    return
  endif
  for n in range(1, min([line('$'), 50]))
    let l:line = getline(n)
    if l:line =~# '^\s*$' || l:line =~# '^\*'
      continue
    endif
    if l:line =~ s:olvx_first_definition
      setlocal filetype=olvx
    endif
    return
  endfor
endfunction
