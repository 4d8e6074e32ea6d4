// Client keys: trimming and conversion to capitals, with the country's accented capitals.
#include "records/client_key.h"
#include "platform/dos_system.h"

namespace {
constexpr uint8_t FirstMapped = 0x80;
constexpr uint8_t LastMapped = 0xA5;
constexpr int MappedCount = LastMapped - FirstMapped + 1;

// Code page 437 as DOS folds it when it has no country information: ü, ä, å, ç, æ, ö and ñ get
// their accented capitals, every other accented small letter its plain capital (é gives E).
constexpr uint8_t CodePage437Capitals[MappedCount] = {
    0x80, 0x9A, 'E',  'A',  0x8E, 'A',  0x8F, 0x80,   // 80h-87h
    'E',  'E',  'E',  'I',  'I',  'I',  0x8E, 0x8F,   // 88h-8Fh
    0x90, 0x92, 0x92, 'O',  0x99, 'O',  'U',  'U',    // 90h-97h
    'Y',  0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F,   // 98h-9Fh
    'A',  'I',  'O',  'U',  0xA5, 0xA5,               // A0h-A5h
};
}  // namespace

ClientName UpperCased(const ClientName& name) {
    ClientName result = {};
    int length = name.Length();
    result.length = uint8_t(length);
    // The country map costs a DOS call per character, so it is fetched only for a name that
    // needs it, and then once for the whole name.
    uint8_t countryMap[MappedCount];
    bool mapAsked = false, haveCountryMap = false;
    for (int i = 0; i < length; ++i) {
        uint8_t c = uint8_t(name.text[i]);
        if (c >= 'a' && c <= 'z') {
            c = uint8_t(c - 'a' + 'A');
        } else if (c >= FirstMapped && c <= LastMapped) {
            if (!mapAsked) {
                haveCountryMap = CountryUpperCaseMap(countryMap);
                mapAsked = true;
            }
            c = haveCountryMap ? countryMap[c - FirstMapped] : CodePage437Capitals[c - FirstMapped];
        }
        result.text[i] = char(c);
    }
    return result;
}

ClientName ClientKey(const ClientName& name) { return UpperCased(Trimmed(name)); }

bool SameClient(const ClientName& a, const ClientName& b) { return ClientKey(a) == ClientKey(b); }
