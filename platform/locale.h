// Locale: the user's number and currency conventions (GetLocaleInfoA, GetNumberFormatA,
// GetCurrencyFormatA) from a small table of locales.
//
// The user locale is chosen by ZEV_LOCALE: "de-DE" (also "de_DE", "de_DE.UTF-8", "German
// (Germany)") gives German (Germany); anything else, or nothing, English (United States).
// Texts are UTF-8 (the euro sign is three bytes).
#pragma once

#include "platform/wintypes.h"

typedef DWORD LCID;
typedef DWORD LCTYPE;

#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_NOUSEROVERRIDE 0x80000000

#define LOCALE_IDIGITS 0x00000011
#define LOCALE_SDECIMAL 0x0000000E
#define LOCALE_STHOUSAND 0x0000000F
#define LOCALE_SGROUPING 0x00000010
#define LOCALE_ILZERO 0x00000012
#define LOCALE_INEGNUMBER 0x00001010
#define LOCALE_SCURRENCY 0x00000014
#define LOCALE_SMONDECIMALSEP 0x00000016
#define LOCALE_SMONTHOUSANDSEP 0x00000017
#define LOCALE_SMONGROUPING 0x00000018
#define LOCALE_ICURRDIGITS 0x00000019
#define LOCALE_ICURRENCY 0x0000001B
#define LOCALE_INEGCURR 0x0000001C
#define LOCALE_SENGLANGUAGE 0x00001001
#define LOCALE_SNAME 0x0000005C

struct NUMBERFMTA {
    UINT NumDigits;
    UINT LeadingZero;
    UINT Grouping;  // 3 groups by threes, 32 by three then twos, 30 one group of three, 0 none
    LPSTR lpDecimalSep;
    LPSTR lpThousandSep;
    UINT NegativeOrder;  // 0 (1.1), 1 -1.1, 2 - 1.1, 3 1.1-, 4 1.1 -
};
struct CURRENCYFMTA {
    UINT NumDigits;
    UINT LeadingZero;
    UINT Grouping;
    LPSTR lpDecimalSep;
    LPSTR lpThousandSep;
    UINT NegativeOrder;  // 0 to 15, the Windows negative currency patterns
    UINT PositiveOrder;  // 0 $1.1, 1 1.1$, 2 $ 1.1, 3 1.1 $
    LPSTR lpCurrencySymbol;
};
typedef NUMBERFMTA NUMBERFMT;
typedef CURRENCYFMTA CURRENCYFMT;

// The value's text with its terminator in data; the size needed when size is 0; 0 with
// ERROR_INSUFFICIENT_BUFFER when it does not fit, ERROR_INVALID_FLAGS for an unknown type.
int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size);

// The number text ("-" first when negative, digits, at most one ".") in the locale's form, or
// in the given format; rounded half away from zero. Length with terminator, the size needed
// when size is 0, 0 on failure (ERROR_INVALID_PARAMETER for a text of another form,
// ERROR_INSUFFICIENT_BUFFER when it does not fit).
int GetNumberFormatA(LCID locale, DWORD flags, LPCSTR value, const NUMBERFMTA* format, LPSTR out, int size);
int GetCurrencyFormatA(LCID locale, DWORD flags, LPCSTR value, const CURRENCYFMTA* format, LPSTR out, int size);

// The name of the user locale in use ("en-US" or "de-DE").
const char* zev_user_locale_name();
