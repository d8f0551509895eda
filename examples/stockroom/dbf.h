/*
 * DBF.H - the parts of the dBASE III table layout that DBFCSV reads,
 * and the CRC routine of CRC16.ASM.
 */
#ifndef DBF_H
#define DBF_H

#include <stdio.h>

#define DBF_MAX_FIELDS  128
#define DBF_DELETED     '*'     /* first byte of a deleted record */

typedef struct {
    unsigned char version;      /* 3 in the low bits for dBASE III */
    unsigned char year, month, day;
    unsigned long records;
    unsigned short header_size;
    unsigned short record_size;
} DbfHeader;

typedef struct {
    char name[11];
    char type;                  /* C, N, D, L or M */
    unsigned char length;
    unsigned char decimals;
    unsigned offset;            /* from the start of the record */
} DbfField;

int dbf_read_header(FILE *fp, DbfHeader *hdr);
int dbf_read_fields(FILE *fp, const DbfHeader *hdr,
                    DbfField *fields, int max_fields);

/* CRC-16/CCITT of length bytes, starting from crc (CRC16.ASM). */
unsigned crc16_block(unsigned crc, const void *data, unsigned length);

#endif
