/*
 * DBFCSV.C - writes the items of the stock file (a dBASE III table) as
 * comma-separated lines for the shop's spreadsheet and for the label
 * printer, each line ending in the CRC-16 of the record it came from.
 *
 * Usage:   dbfcsv STOCK.DBF > STOCK.CSV
 * Build:   cl /AS dbfcsv.c crc16.obj
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dbf.h"

static const char *progname = "dbfcsv";

static void fail(const char *what, const char *name)
{
    fprintf(stderr, "%s: %s %s\n", progname, what, name);
    exit(EXIT_FAILURE);
}

/* The header's numbers are little-endian, whatever the host's order. */
static unsigned get16(const unsigned char *p)
{
    return (unsigned)p[0] | ((unsigned)p[1] << 8);
}

static unsigned long get32(const unsigned char *p)
{
    return (unsigned long)get16(p) | ((unsigned long)get16(p + 2) << 16);
}

int dbf_read_header(FILE *fp, DbfHeader *hdr)
{
    unsigned char raw[32];

    if (fread(raw, 1, sizeof raw, fp) != sizeof raw)
        return -1;
    hdr->version = raw[0];
    hdr->year = raw[1];
    hdr->month = raw[2];
    hdr->day = raw[3];
    hdr->records = get32(raw + 4);
    hdr->header_size = (unsigned short)get16(raw + 8);
    hdr->record_size = (unsigned short)get16(raw + 10);
    return (hdr->version & 0x07) == 3 ? 0 : -1;
}

/*
 * Reads the field descriptors that follow the header, up to the 0Dh that
 * ends them; returns how many there are, or -1 when their lengths do not
 * add up to the record size.
 */
int dbf_read_fields(FILE *fp, const DbfHeader *hdr,
                    DbfField *fields, int max_fields)
{
    unsigned char raw[32];
    unsigned offset = 1;        /* byte 0 is the deletion flag */
    int count = 0;

    while (count < max_fields && fread(raw, 1, 1, fp) == 1 && raw[0] != 0x0D) {
        if (fread(raw + 1, 1, sizeof raw - 1, fp) != sizeof raw - 1)
            return -1;
        memcpy(fields[count].name, raw, 10);
        fields[count].name[10] = '\0';
        fields[count].type = (char)raw[11];
        fields[count].length = raw[16];
        fields[count].decimals = raw[17];
        fields[count].offset = offset;
        offset += raw[16];
        count++;
    }
    return offset == hdr->record_size ? count : -1;
}

/* Writes one field without its padding, in quotes when it holds a comma. */
static void put_field(const char *text, unsigned width)
{
    unsigned start = 0, end = width, i;
    int quote;

    while (start < end && text[start] == ' ')
        start++;
    while (end > start && text[end - 1] == ' ')
        end--;
    quote = memchr(text + start, ',', end - start) != NULL ||
            memchr(text + start, '"', end - start) != NULL;
    if (quote)
        putchar('"');
    for (i = start; i < end; i++) {
        if (text[i] == '"')
            putchar('"');
        putchar(text[i]);
    }
    if (quote)
        putchar('"');
}

static unsigned
record_crc(const unsigned char *record, unsigned length)
{
    return crc16_block(0xFFFF, record, length);
}

int main(int argc, char *argv[])
{
    FILE *fp;
    DbfHeader hdr;
    DbfField fields[DBF_MAX_FIELDS];
    unsigned char *record;
    unsigned long n;
    int count, i;

    if (argc != 2) {
        fprintf(stderr, "usage: %s file.dbf\n", progname);
        return EXIT_FAILURE;
    }
    fp = fopen(argv[1], "rb");
    if (fp == NULL)
        fail("cannot open", argv[1]);
    if (dbf_read_header(fp, &hdr) != 0)
        fail("not a dBASE III table:", argv[1]);
    count = dbf_read_fields(fp, &hdr, fields, DBF_MAX_FIELDS);
    if (count <= 0)
        fail("bad field list in", argv[1]);
    record = malloc(hdr.record_size);
    if (record == NULL)
        fail("out of memory for", argv[1]);

    fseek(fp, (long)hdr.header_size, SEEK_SET);
    for (n = 0; n < hdr.records; n++) {
        if (fread(record, 1, hdr.record_size, fp) != hdr.record_size)
            fail("short record in", argv[1]);
        if (record[0] == DBF_DELETED)
            continue;
        for (i = 0; i < count; i++) {
            put_field((const char *)record + fields[i].offset, fields[i].length);
            putchar(',');
        }
        printf("%04X\n", record_crc(record, hdr.record_size));
    }
    free(record);
    fclose(fp);
    return EXIT_SUCCESS;
}
