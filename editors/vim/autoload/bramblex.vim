" The 'tagfunc' that looks tags up in bramblex tags files, and the switch
" that sets it for a buffer.

" The kind letters that :tselect shows for each shape of record.
let s:kinds = {'keyword': 'f', 'static': 'f', 'c': 'f', 'assembler': 'p',
            \ 'file': 'F', 'other': ''}

function! bramblex#enable() abort
    setlocal tagfunc=bramblex#tagfunc
endfunction

function! bramblex#disable() abort
    if &l:tagfunc ==# 'bramblex#tagfunc'
        setlocal tagfunc=
    endif
endfunction

" Called by Vim for :tag, CTRL-], :tselect and the like with the tag name, or
" with a pattern when flags hold "r" (:tag /pattern, Insert-mode completion).
" Returns the matching records of every bramblex tags file, or v:null when
" there is no such file, or none has the tag and a file of another tool was
" found, so that Vim does its own lookup.
function! bramblex#tagfunc(pattern, flags, info) abort
    let l:paths = bramblex_tagsfile#find()
    if empty(l:paths)
        return v:null
    endif
    let l:current = s:canonical(get(a:info, 'buf_ffname', ''))
    let l:found = []
    for l:path in l:paths
        let l:index = bramblex_tagsfile#index(l:path)
        for l:name in s:matching_names(l:index.names, a:pattern, a:flags)
            for [l:file, l:pattern] in l:index.names[l:name]
                call add(l:found, s:entry(l:index.dir, l:name, l:file, l:pattern, l:current))
            endfor
        endfor
    endfor
    " Nothing here, but a tags file of another tool was passed over (Neovim
    " also looks for tags files in the directories above): Vim's own lookup
    " may find the tag there.
    if empty(l:found) && bramblex_tagsfile#met_foreign()
        return v:null
    endif
    call sort(l:found, function('s:by_priority'))
    return map(l:found, 'v:val[1]')
endfunction

" Tag names are compared case-sensitively, as Vim does by default; a pattern
" (flag "r") is a Vim regular expression, also case-sensitive unless it says
" \c itself.
function! s:matching_names(names, pattern, flags) abort
    if a:flags !~# 'r'
        return has_key(a:names, a:pattern) ? [a:pattern] : []
    endif
    try
        return sort(filter(keys(a:names), 'v:val =~# a:pattern'))
    catch /^Vim\%((\a\+)\)\=:E/
        return []
    endtry
endfunction

" One result for Vim, paired with its priority: as in Vim's own lookup, a
" static definition in the current file comes first, then the other
" definitions in the current file, then those in other files, then the static
" definitions of other files.  The sort is stable, so the order of the tags
" file holds among equals.
function! s:entry(dir, name, file, pattern, current) abort
    let l:path = a:file =~# '^/' ? a:file : a:dir . '/' . a:file
    let l:shape = bramblex_pattern#shape(a:name, a:pattern)
    let l:is_static = l:shape ==# 'static'
                \ || (l:shape ==# 'c' && a:pattern =~# '^[ \t]*static[ \t]')
    let l:in_current = a:current !=# '' && s:canonical(l:path) ==# a:current
    let l:priority = l:in_current ? (l:is_static ? 0 : 1) : (l:is_static ? 3 : 2)
    let l:result = {'name': a:name, 'filename': l:path,
                \ 'cmd': bramblex_pattern#command(a:name, a:pattern)}
    if s:kinds[l:shape] !=# ''
        let l:result.kind = s:kinds[l:shape]
    endif
    return [l:priority, l:result]
endfunction

function! s:by_priority(a, b) abort
    return a:a[0] - a:b[0]
endfunction

function! s:canonical(path) abort
    return a:path ==# '' ? '' : resolve(fnamemodify(a:path, ':p'))
endfunction
