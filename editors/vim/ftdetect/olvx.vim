" OLVX text macro files: *.omt, and text files that olvx /T wrote (its header's second line).
autocmd BufRead,BufNewFile *.omt setfiletype olvx
autocmd BufRead *.txt,*.TXT if getline(2) =~# '^\* Converted by OLVX from:' | setlocal filetype=olvx | endif
