// Settings through the profile: which application a setting lives in, how
// values are encoded and what a reader gets when a value is missing.
#include "telvo/kit.h"
#include "telvo/session.h"
#include "tools/kitinternal.h"

using namespace telvo::kit;

namespace {

// Ample for any int32_t in decimal: "-2147483648" takes 11 characters and the terminator.
constexpr int kNumberBufferSize = 34;
constexpr char kMainApplication[] = "MAIN";
constexpr char kProgramPathKey[] = "ProgramPath";
// The current folder, in this platform's path form.
constexpr char kProgramPathDefault[] = "./";
constexpr char kReservedApplication[] = "ReservedKeys";

char* queryText(TelvoProfile profile, const char* application, const char* key,
                const char* defaultText, char* buffer, int size) {
    if (!buffer || size <= 0)
        return buffer;
    // The default stands in only for a missing value. A stored empty text is found and comes back
    // empty.
    if (!readText(profile, application, key, buffer, size)) {
        copyText(defaultText ? defaultText : "", buffer, size);
    }
    return buffer;
}

}  // namespace

extern "C" {

char* ICQQueryPrfString(TelvoProfile profile, const char* application, const char* key,
                        const char* defaultText, char* buffer, int size) {
    // The fallback is the caller's own pointer, so it gets the buffer back even when the body
    // throws.
    return guarded<char*>(buffer, [&] {
        // A null default becomes "./" whichever key is asked for, so a caller that wants an empty
        // text for a missing value must pass "".
        return queryText(profile, application ? application : kMainApplication,
                         key ? key : kProgramPathKey,
                         defaultText ? defaultText : kProgramPathDefault, buffer, size);
    });
}

char* ICQQueryProfileString(ICQSession* session, const char* application, const char* key,
                            const char* defaultText, char* buffer, int size) {
    return ICQQueryPrfString(sessionProfile(session), application, key, defaultText, buffer, size);
}

char* ICQLoadString(ICQSession* session, const char* key, int size, char* buffer,
                    const char* defaultText) {
    return guarded<char*>(buffer, [&] {
        // Without a key the store is not read and the buffer just receives the default.
        if (!key) {
            copyText(defaultText ? defaultText : "", buffer, size);
            return buffer;
        }
        // Values of one user sit in an application named after the UIN. The UIN passes through
        // int32_t, so 3000000000 is written as "-1294967296"; reader and writer must keep the same
        // form.
        return queryText(sessionProfile(session), decimal(sessionUin(session)).c_str(), key,
                         defaultText, buffer, size);
    });
}

const char* ICQSaveString(ICQSession* session, const char* key, const char* text) {
    // The result is the caller's pointer or a static "", and it is the same whether or not the
    // write succeeded.
    const char* written = text ? text : "";
    guardedVoid([&] {
        if (key)
            writeText(sessionProfile(session), decimal(sessionUin(session)), key, written);
    });
    return written;
}

int32_t ICQLoadLong(ICQSession* session, const char* key, int32_t defaultValue) {
    return guarded<int32_t>(defaultValue, [&] {
        char text[kNumberBufferSize];
        ICQLoadString(session, key, sizeof text, text, "");
        // A missing and an empty value both give the default, while a text without digits such as
        // "abc" gives 0.
        return text[0] ? parseNumber(text) : defaultValue;
    });
}

int32_t ICQSaveLong(ICQSession* session, const char* key, int32_t value) {
    // The decimal text is a temporary that dies at the end of this statement, so the pointer
    // ICQSaveString returns must not be kept.
    guardedVoid([&] { ICQSaveString(session, key, decimal(value).c_str()); });
    return value;
}

int32_t ICQQueryReserved(ICQSession* session, const char* key) {
    return guarded<int32_t>(0, [&] {
        if (!key)
            return 0;
        char text[kNumberBufferSize];
        ICQQueryPrfString(sessionProfile(session), kReservedApplication, key, "0", text,
                          sizeof text);
        return parseNumber(text);
    });
}

}  // extern "C"
