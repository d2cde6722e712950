/* An entry of a library's id table: its English text and, for texts a
   translator sees, the disambiguation that names the id. */
#pragma once

#ifdef __cplusplus

/* Same expansion as Qt's, so tables read alike with or without Qt headers;
   lupdate finds every table text by this name. */
#ifndef QT_TRANSLATE_NOOP3
#define QT_TRANSLATE_NOOP3(scope, x, comment) \
    { x, comment }
#endif

namespace telvo {

struct TableText {
    const char* source;
    const char* id;  // the entry's id as text; null for texts that are not translated
};

struct TableEntry {
    int id;
    TableText text;
};

// Ids ascend, and every translated entry names its own id (a copied line
// would otherwise take another entry's translation).
template <unsigned long N>
constexpr bool wellFormedTable(const TableEntry (&table)[N]) {
    for (unsigned long i = 0; i < N; ++i) {
        if (i > 0 && table[i - 1].id >= table[i].id)
            return false;
        if (table[i].text.id == nullptr)
            continue;
        long named = 0;
        for (const char* c = table[i].text.id; *c != 0; ++c) {
            if (*c < '0' || *c > '9')
                return false;
            named = named * 10 + (*c - '0');
        }
        if (named != table[i].id)
            return false;
    }
    return true;
}

}  // namespace telvo

#endif /* __cplusplus */
