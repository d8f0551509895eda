; CRC routines
crc_step PROC NEAR
        ret
crc_step ENDP

crc_block proc
        call crc_step
        ret
crc_block endp
