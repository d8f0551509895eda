" Finds the bramblex tags files for a buffer and reads them into an index.
"
" The tool sorts its file case-insensitively, with letters folded to lower
" case, and writes no header line; Vim's binary search expects neither, so the
" file is read whole here and indexed by tag name.  An index is kept until the
" file's time or size changes.

let s:cache = {}
" Whether the latest find() met a tags file of another tool.
let s:met_foreign = 0

" The readable tags files that hold bramblex records: those Vim finds through
" 'tags' for the current buffer, then "tags" beside the buffer's file and in
" the current directory.  A file that opens with a "!_TAG_" header comes from
" another tool and is left to Vim's own lookup.
function! bramblex_tagsfile#find() abort
    let l:candidates = map(tagfiles(), 'fnamemodify(v:val, ":p")')
    if expand('%') !=# ''
        call add(l:candidates, expand('%:p:h') . '/tags')
    endif
    call add(l:candidates, getcwd() . '/tags')
    let l:found = []
    let l:seen = {}
    let s:met_foreign = 0
    for l:path in l:candidates
        let l:path = resolve(simplify(l:path))
        if has_key(l:seen, l:path) || !filereadable(l:path)
            continue
        endif
        let l:seen[l:path] = 1
        if !bramblex_tagsfile#index(l:path).foreign
            call add(l:found, l:path)
        else
            let s:met_foreign = 1
        endif
    endfor
    return l:found
endfunction

" True when the latest find() passed over a tags file of another tool.
function! bramblex_tagsfile#met_foreign() abort
    return s:met_foreign
endfunction

" The index of one tags file: {'dir': the file's directory, 'foreign': true
" for a file of another tool, 'names': tag name -> list of [file, pattern]}.
function! bramblex_tagsfile#index(path) abort
    let l:stamp = [getftime(a:path), getfsize(a:path)]
    let l:entry = get(s:cache, a:path, {})
    if get(l:entry, 'stamp', []) != l:stamp
        let l:entry = {'stamp': l:stamp, 'index': s:read(a:path)}
        let s:cache[a:path] = l:entry
    endif
    return l:entry.index
endfunction

" Splits each line into its three fields: tag name, TAB, file name, TAB, and
" the pattern, which is the rest of the line and may itself hold TABs.
" readfile() drops the CR of each CR LF; a CR left at the end of a line is
" dropped too, and a Ctrl-Z byte ends the file as it does in text mode.
function! s:read(path) abort
    let l:index = {'dir': fnamemodify(a:path, ':p:h'), 'foreign': 0, 'names': {}}
    let l:lines = readfile(a:path)
    if !empty(l:lines) && l:lines[0] =~# '^!_TAG_'
        let l:index.foreign = 1
        return l:index
    endif
    for l:line in l:lines
        let l:end_of_file = stridx(l:line, "\x1a")
        if l:end_of_file >= 0
            call s:add_record(l:index, strpart(l:line, 0, l:end_of_file))
            break
        endif
        call s:add_record(l:index, l:line)
    endfor
    return l:index
endfunction

" Adds one line to the index; a line without two TABs is no record.
function! s:add_record(index, line) abort
    let l:first_tab = stridx(a:line, "\t")
    let l:second_tab = stridx(a:line, "\t", l:first_tab + 1)
    if l:first_tab <= 0 || l:second_tab < 0
        return
    endif
    let l:name = strpart(a:line, 0, l:first_tab)
    let l:file = strpart(a:line, l:first_tab + 1, l:second_tab - l:first_tab - 1)
    let l:pattern = substitute(strpart(a:line, l:second_tab + 1), '\r$', '', '')
    if !has_key(a:index.names, l:name)
        let a:index.names[l:name] = []
    endif
    call add(a:index.names[l:name], [l:file, l:pattern])
endfunction
