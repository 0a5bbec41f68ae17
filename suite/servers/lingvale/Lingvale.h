/* Lingvale, the suite's GB/BIG5 translator plug-in (Lingvale.so, loaded by absolute path with dlopen).

   Both exports convert an 8-bit text between code page 936 (GB, simplified Chinese) and code page 950
   (BIG5, traditional Chinese), changing the characters as well as their codes:

     int GBtoBIG5(const char* src, int srcLen, char* dst, int dstSize);
     int BIG5toGB(const char* src, int srcLen, char* dst, int dstSize);

   src     the text to convert; srcLen its length in bytes, or -1 for a NUL-terminated text.
   dst     a buffer owned by the caller, of dstSize bytes; it may be NULL when dstSize is 0.
   Result  the length in bytes of the converted text, not counting a terminator, or -1 when the
           arguments are invalid or the conversion data cannot be loaded.
           When dstSize is greater than that length, the text and a terminating NUL are written to dst.
           Otherwise nothing of the text is written (dst becomes the empty text when dstSize > 0), so
           a first call with dst NULL and dstSize 0 asks for the length, and a second call with a
           buffer of at least length + 1 bytes gets the text.

   Bytes that are not a character of the source code page, and characters that the target code page
   lacks, become "?". Both functions may be called from any thread. */
#ifndef LINGVALE_H
#define LINGVALE_H

#ifdef __cplusplus
extern "C" {
#endif

int GBtoBIG5(const char* src, int srcLen, char* dst, int dstSize);
int BIG5toGB(const char* src, int srcLen, char* dst, int dstSize);

/* The type of both exports, for dlsym. */
typedef int (*LingvaleConvertFn)(const char* src, int srcLen, char* dst, int dstSize);

#ifdef __cplusplus
}
#endif

#endif
