; boot code
_start proc near
        call setup
_start endp

; setup PROC is below
setup PROC
        ret
setup ENDP
