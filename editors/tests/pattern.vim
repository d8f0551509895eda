" Tries the search made from each record of $BRAMBLEX_CASES on its source
" line and writes each case with the outcome to $BRAMBLEX_RESULTS.
set nomore ignorecase nomagic
let &runtimepath = $BRAMBLEX_PLUGIN_DIR . ',' . &runtimepath
runtime plugin/bramblex.vim

function! s:run_case(name, pattern, line) abort
    enew!
    call setline(1, ['', a:line])
    let l:command = bramblex_pattern#command(a:name, a:pattern)
    if l:command !~# '^/.*/$'
        return 'not a search: ' . l:command
    endif
    return search(l:command[1:-2], 'nw') == 2 ? 'match' : 'no match'
endfunction

let s:results = []
for s:row in readfile($BRAMBLEX_CASES)
    let s:fields = split(s:row, "\t", 1)
    if s:row =~# '^#' || len(s:fields) != 4
        call add(s:results, s:row)
        continue
    endif
    let [s:name, s:pattern, s:line] = map(s:fields[0:2], 'eval(v:val)')
    let s:outcome = s:run_case(s:name, s:pattern, s:line)
    call add(s:results, join(s:fields[0:2] + [s:outcome], "\t"))
endfor
call writefile(s:results, $BRAMBLEX_RESULTS)
qall!
