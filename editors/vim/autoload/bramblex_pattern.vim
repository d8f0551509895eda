" Turns the search pattern of a bramblex tags record into a Vim Ex command.
"
" A record's pattern is in the style of the editors the tool was made for:
" "?" stands for any one character and "[ \t]@" for any run of blanks and
" TABs; everything else is literal.  The pattern says which kind of record it
" belongs to:
"   keyword record     [(s)]KEYWORD[ \t]@NAME   "(s)" marks a static definition
"                                               whose STATIC word is not in it
"   assembler record   NAME[ \t]@PROC
"   C/C++ record       the defining line, "*[]{}" made "?", blanks and "?" at
"                      its end trimmed
"   file record        empty: the top of the file
" The search built from it is very nomagic and case-sensitive, so that only
" "?" and "[ \t]@" match more than themselves, and it is anchored where the
" tool found the definition: keyword and assembler definitions are the first
" words of their line, a C/C++ pattern is the whole line up to what the tool
" trimmed.
"
" Known limits: a block comment in the middle of a definition line is blanked
" by the tool before the record is made, so its record no longer matches the
" line; the same holds for a definition on a line longer than 999 characters,
" which the tool records from a piece of the line.  Vim then falls back to
" its own search for the tag name followed by "(".

let s:blanks = '[ \t]@'
let s:keywords = ['proc', 'procedure', 'func', 'function', 'sub']
let s:static_marker = '(s)'

" Search pieces, all written for \V and for a search delimited by "/".
" Where the first word of a line may stand: after leading blanks, or after the
" end of a block comment opened on an earlier line or at the start of this one
" (the tool blanks or skips such a comment before it takes the words).
let s:line_start = '\_^\%(\.\{-}*\/\)\=\[ \t]\*'
" A first word that begins with STAT, in any letter case, and the blanks or a
" block comment that separate it from the keyword.
let s:static_word = '\[Ss]\[Tt]\[Aa]\[Tt]\S\{-}\%(\[ \t]\|\/*\.\{-}*\/\)\+'
" What may follow the name of a keyword definition: the tool ends the name at
" a blank, a TAB or "(", and a comment right after it is blanked.
let s:name_end = '\%(\[ \t\r(]\|\/*\|\$\)'
" What may follow the PROC word of an assembler definition.
let s:word_end = '\%(\[ \t\r]\|\/*\|\$\)'
" What may follow a C/C++ pattern on its line: the characters the tool
" trimmed ("*[]{}" and "?" as well as blanks) and a block comment, which the
" tool blanks or cuts off before it makes the pattern.
let s:c_line_end = '\[ \t*[\]{}?\r]\*\%(\/*\.\*\)\=\$'

" The Ex command that finds the definition recorded with tag name and pattern.
function! bramblex_pattern#command(name, pattern) abort
    if a:pattern ==# ''
        return '1'
    endif
    return '/' . bramblex_pattern#search(a:name, a:pattern) . '/'
endfunction

" The shape of the record: "file", "keyword", "static" (a keyword record
" with the static marker), "assembler", "c", or "other" for a line that is
" no record of the tool.
function! bramblex_pattern#shape(name, pattern) abort
    if a:pattern ==# ''
        return 'file'
    endif
    let l:parts = s:split(a:pattern)
    if empty(l:parts)
        return 'c'
    endif
    let [l:left, l:right] = l:parts
    let l:is_static = stridx(l:left, s:static_marker) == 0
    let l:keyword = l:is_static ? strpart(l:left, strlen(s:static_marker)) : l:left
    if l:right ==# a:name && index(s:keywords, l:keyword, 0, 1) >= 0
        return l:is_static ? 'static' : 'keyword'
    endif
    if !l:is_static && l:left ==# a:name && l:right =~? '^proc$'
        return 'assembler'
    endif
    return 'other'
endfunction

" The search (without delimiters) for a non-empty pattern.
function! bramblex_pattern#search(name, pattern) abort
    let l:shape = bramblex_pattern#shape(a:name, a:pattern)
    if l:shape ==# 'c'
        return '\V\C\_^' . s:literal(a:pattern) . s:c_line_end
    elseif l:shape ==# 'other'
        return '\V\C' . s:literal(a:pattern)
    endif
    let [l:left, l:right] = s:split(a:pattern)
    if l:shape ==# 'assembler'
        return '\V\C' . s:line_start . '\%(' . s:static_word . '\)\='
                    \ . s:literal(l:left) . '\[ \t]\*' . s:literal(l:right)
                    \ . s:word_end
    endif
    let l:is_static = l:shape ==# 'static'
    let l:keyword = l:is_static ? strpart(l:left, strlen(s:static_marker)) : l:left
    return '\V\C' . s:line_start . (l:is_static ? s:static_word : '')
                \ . s:literal(l:keyword) . '\[ \t]\*' . s:literal(l:right)
                \ . s:name_end
endfunction

" The pattern's two sides around its first "[ \t]@", or [] when it has none.
function! s:split(pattern) abort
    let l:at = stridx(a:pattern, s:blanks)
    if l:at < 0
        return []
    endif
    return [strpart(a:pattern, 0, l:at), strpart(a:pattern, l:at + strlen(s:blanks))]
endfunction

" The pattern text for \V: "?" and "[ \t]@" become their searches, the
" backslash and the delimiter are escaped, a TAB is written \t so that the
" command holds none, and a byte that is no UTF-8 character (text in a DOS
" code page, which Vim shows as Latin-1) is matched by its character code.
function! s:literal(text) abort
    let l:out = []
    let l:rest = a:text
    while l:rest !=# ''
        if stridx(l:rest, s:blanks) == 0
            call add(l:out, '\[ \t]\*')
            let l:rest = strpart(l:rest, strlen(s:blanks))
            continue
        endif
        let l:char = matchstr(l:rest, '^.')
        if l:char ==# ''
            let l:char = strpart(l:rest, 0, 1)
        endif
        call add(l:out, s:literal_char(l:char))
        let l:rest = strpart(l:rest, strlen(l:char))
    endwhile
    return join(l:out, '')
endfunction

function! s:literal_char(char) abort
    if a:char ==# '?'
        return '\.'
    elseif a:char ==# '\'
        return '\\'
    elseif a:char ==# '/'
        return '\/'
    elseif a:char ==# "\t"
        return '\t'
    elseif strlen(a:char) == 1 && char2nr(a:char) >= 0x80
        return '\%d' . char2nr(a:char)
    endif
    return a:char
endfunction
