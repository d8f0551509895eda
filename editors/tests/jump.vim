" Runs the tag-jump cases of $BRAMBLEX_CASES in the current directory and
" writes each case with where the cursor landed to $BRAMBLEX_RESULTS.
set nomore hidden shortmess+=F ignorecase
let &runtimepath = $BRAMBLEX_PLUGIN_DIR . ',' . &runtimepath
runtime plugin/bramblex.vim
filetype on

" The buffers of the tool's languages must have 'tagfunc' set by the plugin
" itself; the others get it from the command of their case.
let s:auto = '\.\%(prg\|c\|h\|cpp\|hpp\|asm\|bas\)$'

function! s:run_case(from, command) abort
    execute 'silent edit! ' . fnameescape(a:from)
    normal! G
    if a:from =~? s:auto && &l:tagfunc !=# 'bramblex#tagfunc'
        return "'tagfunc' not set"
    endif
    try
        execute a:command
    catch
        return matchstr(v:exception, 'E\d\+')
    endtry
    return fnamemodify(bufname('%'), ':.') . ':' . line('.')
endfunction

let s:results = []
for s:row in readfile($BRAMBLEX_CASES)
    let s:fields = split(s:row, "\t", 1)
    if s:row =~# '^#' || len(s:fields) != 3
        call add(s:results, s:row)
        continue
    endif
    let [s:from, s:command, s:expected] = s:fields
    call add(s:results, join([s:from, s:command, s:run_case(s:from, s:command)], "\t"))
endfor
call writefile(s:results, $BRAMBLEX_RESULTS)
qall!
