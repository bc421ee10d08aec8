/* Converts one character at a time, so a full output buffer (E2BIG) leaves both buffers at a
   character boundary and the caller can grow its buffer and call again. */
#include "iconv.h"

#include <ctype.h>
#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#define NO_CHARACTER UINT32_MAX

enum encoding { UTF8, UTF16LE, UTF16BE, UTF16, LATIN1 };

struct converter {
  enum encoding from, to;
  int input_big_endian; /* "UTF-16" input: decided by its byte order mark */
  int input_started;
  int bom_written;
};

/* Lower case, without '-' and '_', so "UTF-8", "utf8" and "UTF_8" are one name. */
static int encoding_named(const char* name, enum encoding* out) {
  static const struct {
    const char* name;
    enum encoding encoding;
  } names[] = {{"utf8", UTF8},   {"utf16le", UTF16LE},    {"utf16be", UTF16BE},
               {"utf16", UTF16}, {"iso88591", LATIN1},    {"latin1", LATIN1},
               {"l1", LATIN1},   {"iso885911987", LATIN1}};
  char folded[32];
  size_t n = 0;
  for (; *name; ++name) {
    if (*name == '-' || *name == '_') continue;
    if (n + 1 == sizeof folded) return 0;
    folded[n++] = (char)tolower((unsigned char)*name);
  }
  folded[n] = '\0';
  for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
    if (strcmp(folded, names[i].name) == 0) {
      *out = names[i].encoding;
      return 1;
    }
  }
  return 0;
}

iconv_t iconv_open(const char* tocode, const char* fromcode) {
  enum encoding to, from;
  if (!tocode || !fromcode || !encoding_named(tocode, &to) || !encoding_named(fromcode, &from)) {
    errno = EINVAL;
    return (iconv_t)-1;
  }
  struct converter* c = calloc(1, sizeof *c);
  if (!c) {
    errno = ENOMEM;
    return (iconv_t)-1;
  }
  c->from = from;
  c->to = to;
  return c;
}

int iconv_close(iconv_t cd) {
  if (cd == (iconv_t)-1 || !cd) {
    errno = EBADF;
    return -1;
  }
  free(cd);
  return 0;
}

/* Reads one character: returns the bytes it took, 0 with errno set (EILSEQ for an invalid
   sequence, EINVAL for one cut off by the end of the input). */
static size_t decode(struct converter* c, const unsigned char* in, size_t left, uint32_t* cp) {
  switch (c->from) {
    case LATIN1:
      *cp = in[0];
      return 1;
    case UTF8: {
      /* Second-byte bounds exclude overlong forms, surrogates and code points past U+10FFFF, so
         a cut-off prefix is EINVAL only when some continuation could still make it valid. */
      unsigned char b = in[0], low = 0x80, high = 0xBF;
      size_t need;
      if (b < 0x80) {
        *cp = b;
        return 1;
      } else if (b >= 0xC2 && b <= 0xDF) {
        need = 2, *cp = b & 0x1F;
      } else if (b >= 0xE0 && b <= 0xEF) {
        need = 3, *cp = b & 0x0F;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
      } else if (b >= 0xF0 && b <= 0xF4) {
        need = 4, *cp = b & 0x07;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
      } else {
        errno = EILSEQ;
        return 0;
      }
      for (size_t i = 1; i < need; ++i) {
        if (i == left) {
          errno = EINVAL;
          return 0;
        }
        if (in[i] < (i == 1 ? low : 0x80) || in[i] > (i == 1 ? high : 0xBF)) {
          errno = EILSEQ;
          return 0;
        }
        *cp = (*cp << 6) | (in[i] & 0x3F);
      }
      return need;
    }
    case UTF16LE:
    case UTF16BE:
    case UTF16: {
      size_t bom = 0;
      int big = c->from == UTF16BE;
      if (c->from == UTF16) {
        if (!c->input_started && left >= 2) {
          if (in[0] == 0xFE && in[1] == 0xFF)
            c->input_big_endian = 1, bom = 2;
          else if (in[0] == 0xFF && in[1] == 0xFE)
            c->input_big_endian = 0, bom = 2;
          c->input_started = 1;
        }
        big = c->input_big_endian;
      }
      in += bom, left -= bom;
      if (left < 2) {
        if (bom) {
          *cp = NO_CHARACTER; /* the mark alone: nothing more to read yet */
          return bom;
        }
        errno = EINVAL;
        return 0;
      }
      uint32_t unit = big ? (uint32_t)(in[0] << 8 | in[1]) : (uint32_t)(in[1] << 8 | in[0]);
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        errno = EILSEQ;
        return 0;
      }
      if (unit < 0xD800 || unit > 0xDBFF) {
        *cp = unit;
        return bom + 2;
      }
      if (left < 4) {
        errno = EINVAL;
        return 0;
      }
      uint32_t low = big ? (uint32_t)(in[2] << 8 | in[3]) : (uint32_t)(in[3] << 8 | in[2]);
      if (low < 0xDC00 || low > 0xDFFF) {
        errno = EILSEQ;
        return 0;
      }
      *cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      return bom + 4;
    }
  }
  errno = EILSEQ;
  return 0;
}

static void put16(unsigned char* out, uint32_t unit, int big) {
  out[big ? 0 : 1] = (unsigned char)(unit >> 8);
  out[big ? 1 : 0] = (unsigned char)unit;
}

/* Writes one character: returns the bytes written, 0 with errno set (E2BIG when it does not
   fit, EILSEQ when the target cannot hold it). */
static size_t encode(struct converter* c, uint32_t cp, unsigned char* out, size_t left) {
  switch (c->to) {
    case LATIN1:
      if (cp > 0xFF) {
        errno = EILSEQ;
        return 0;
      }
      if (left < 1) break;
      out[0] = (unsigned char)cp;
      return 1;
    case UTF8:
      if (cp < 0x80) {
        if (left < 1) break;
        out[0] = (unsigned char)cp;
        return 1;
      } else if (cp < 0x800) {
        if (left < 2) break;
        out[0] = (unsigned char)(0xC0 | cp >> 6);
        out[1] = (unsigned char)(0x80 | (cp & 0x3F));
        return 2;
      } else if (cp < 0x10000) {
        if (left < 3) break;
        out[0] = (unsigned char)(0xE0 | cp >> 12);
        out[1] = (unsigned char)(0x80 | (cp >> 6 & 0x3F));
        out[2] = (unsigned char)(0x80 | (cp & 0x3F));
        return 3;
      } else {
        if (left < 4) break;
        out[0] = (unsigned char)(0xF0 | cp >> 18);
        out[1] = (unsigned char)(0x80 | (cp >> 12 & 0x3F));
        out[2] = (unsigned char)(0x80 | (cp >> 6 & 0x3F));
        out[3] = (unsigned char)(0x80 | (cp & 0x3F));
        return 4;
      }
    case UTF16LE:
    case UTF16BE:
    case UTF16: {
      int big = c->to == UTF16BE;
      size_t bom = c->to == UTF16 && !c->bom_written ? 2 : 0;
      size_t size = bom + (cp >= 0x10000 ? 4 : 2);
      if (left < size) break;
      if (bom) {
        put16(out, 0xFEFF, 0);
        out += 2;
        c->bom_written = 1;
      }
      if (cp >= 0x10000) {
        put16(out, 0xD800 + ((cp - 0x10000) >> 10), big);
        put16(out + 2, 0xDC00 + ((cp - 0x10000) & 0x3FF), big);
      } else {
        put16(out, cp, big);
      }
      return size;
    }
  }
  errno = E2BIG;
  return 0;
}

size_t iconv(iconv_t cd, char** inbuf, size_t* inbytesleft, char** outbuf, size_t* outbytesleft) {
  struct converter* c = cd;
  if (cd == (iconv_t)-1 || !cd) {
    errno = EBADF;
    return (size_t)-1;
  }
  /* No input: back to the initial state; these encodings have no shift sequence to write. */
  if (!inbuf || !*inbuf) {
    c->input_started = 0;
    c->input_big_endian = 0;
    c->bom_written = 0;
    return 0;
  }
  const unsigned char* in = (const unsigned char*)*inbuf;
  unsigned char* out = outbuf && *outbuf ? (unsigned char*)*outbuf : NULL;
  size_t in_left = *inbytesleft, out_left = out ? *outbytesleft : 0;
  size_t result = 0;
  while (in_left > 0) {
    struct converter before = *c;
    uint32_t cp;
    size_t read = decode(c, in, in_left, &cp);
    if (read == 0) {
      *c = before;
      result = (size_t)-1;
      break;
    }
    if (cp == NO_CHARACTER) {
      in += read, in_left -= read;
      continue;
    }
    size_t written = out ? encode(c, cp, out, out_left) : (errno = E2BIG, (size_t)0);
    if (written == 0) {
      *c = before;
      result = (size_t)-1;
      break;
    }
    in += read, in_left -= read;
    out += written, out_left -= written;
  }
  int saved = errno;
  *inbuf = (char*)in;
  *inbytesleft = in_left;
  if (out) {
    *outbuf = (char*)out;
    *outbytesleft = out_left;
  }
  errno = saved;
  return result;
}
