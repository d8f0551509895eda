" Jump to definitions with the tags file that bramblex writes: sets 'tagfunc'
" for buffers of the languages the tool scans, and on request.

if exists('g:loaded_bramblex') || !exists('+tagfunc')
    finish
endif
let g:loaded_bramblex = 1

" The tool's default file specs, and the file types Vim gives such files.
let s:extensions = ['prg', 'c', 'h', 'cpp', 'hpp', 'asm', 'bas']
let s:filetypes = ['clipper', 'foxpro', 'basic', 'vb', 'freebasic', 'qb64',
            \ 'asm', 'masm', 'nasm', 'tasm', 'c', 'cpp']

" Sets 'tagfunc' when the buffer's file is of one of the tool's languages,
" unless switched off with g:bramblex_auto = 0 or 'tagfunc' is already set.
function! s:auto_enable(extension, filetype) abort
    if !get(g:, 'bramblex_auto', 1) || &l:tagfunc !=# ''
        return
    endif
    if index(get(g:, 'bramblex_extensions', s:extensions), a:extension, 0, 1) >= 0
                \ || index(get(g:, 'bramblex_filetypes', s:filetypes), a:filetype) >= 0
        call bramblex#enable()
    endif
endfunction

" "vim -t NAME" jumps after the plugins are loaded but before any buffer of a
" file exists, from the start-up buffer.  So until start-up is over
" 'tagfunc' is set for that buffer and as the global value, which buffers
" made during start-up copy; then the global value goes back to empty and
" buffers get 'tagfunc' by their language as below.
function! s:end_startup() abort
    if &g:tagfunc ==# 'bramblex#tagfunc'
        let &g:tagfunc = ''
    endif
endfunction

if get(g:, 'bramblex_auto', 1) && !v:vim_did_enter && &g:tagfunc ==# '' && &l:tagfunc ==# ''
    set tagfunc=bramblex#tagfunc
    augroup bramblex_startup
        autocmd!
        autocmd VimEnter * ++once call s:end_startup()
    augroup END
endif

command! -bar BramblexTags call bramblex#enable()
command! -bar BramblexTagsOff call bramblex#disable()

augroup bramblex
    autocmd!
    autocmd BufNewFile,BufReadPost * call s:auto_enable(expand('<afile>:e'), '')
    autocmd FileType * call s:auto_enable('', expand('<amatch>'))
augroup END
