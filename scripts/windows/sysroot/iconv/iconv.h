/* A small iconv for the Windows build: the C++ frontend of the PDF library converts between
   UTF-8, UTF-16 and Latin-1, and MinGW ships no iconv. Same interface and errno rules as POSIX. */
#ifndef CORVEL_ICONV_H
#define CORVEL_ICONV_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* iconv_t;

/* Names: UTF-8, UTF-16LE, UTF-16BE, UTF-16 (a byte order mark first, little-endian without
   one, as glibc does) and ISO-8859-1 (Latin1), in any case, with or without the hyphens.
   Anything else fails with EINVAL. */
iconv_t iconv_open(const char* tocode, const char* fromcode);
size_t iconv(iconv_t cd, char** inbuf, size_t* inbytesleft, char** outbuf, size_t* outbytesleft);
int iconv_close(iconv_t cd);

#ifdef __cplusplus
}
#endif

#endif
