#include "platform/texttranslator.h"

#include <algorithm>
#include <atomic>

namespace telvo::platform {

namespace {
std::atomic<TextTranslator> g_translator{nullptr};
}

void setTextTranslator(TextTranslator translator) {
    g_translator.store(translator);
}

std::string translatedText(const char* context, const TableText& text) {
    if (text.source == nullptr)
        return {};
    TextTranslator translator = g_translator.load();
    if (translator != nullptr && text.id != nullptr) {
        std::string translated = translator(context, text.source, text.id);
        if (!translated.empty())
            return translated;
    }
    return text.source;
}

const TableEntry* findEntry(const TableEntry* begin, const TableEntry* end, int id) {
    const TableEntry* it =
        std::lower_bound(begin, end, id, [](const TableEntry& e, int key) { return e.id < key; });
    return it != end && it->id == id ? it : nullptr;
}

}  // namespace telvo::platform
