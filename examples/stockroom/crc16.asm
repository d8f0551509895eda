; CRC16.ASM - CRC-16/CCITT (polynomial 1021h) for DBFCSV, small model,
; C calling convention.
;
;   unsigned crc16_block(unsigned crc, const void *data, unsigned length);
;   unsigned crc16_byte(unsigned crc, unsigned char byte);
;
; Assemble with:  MASM /Mx crc16;
;
        .MODEL  SMALL
        .CODE

        PUBLIC  _crc16_block
        PUBLIC  _crc16_byte

POLY    EQU     1021h

; Folds the byte in DL into the CRC in AX, most significant bit first.
; Changes CX.
crc_step PROC NEAR
        xor     ah, dl
        mov     cx, 8
step_bit:
        shl     ax, 1
        jnc     step_next
        xor     ax, POLY
step_next:
        loop    step_bit
        ret
crc_step ENDP

_crc16_byte PROC NEAR
        push    bp
        mov     bp, sp
        mov     ax, [bp+4]              ; crc
        mov     dl, [bp+6]              ; byte
        call    crc_step
        pop     bp
        ret
_crc16_byte ENDP

_crc16_block proc near
        push    bp
        mov     bp, sp
        push    si
        mov     ax, [bp+4]              ; crc
        mov     si, [bp+6]              ; data
        mov     bx, [bp+8]              ; length
        or      bx, bx
        jz      block_done
block_loop:
        mov     dl, [si]
        inc     si
        call    crc_step
        dec     bx
        jnz     block_loop
block_done:
        pop     si
        pop     bp
        ret
_crc16_block endp

        END
