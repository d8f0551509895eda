; boot.asm - start-up code
        .MODEL SMALL
        .CODE
start   PROC NEAR
        call    init
        ret
start   ENDP

init    proc
        ret
init    endp
        END start
