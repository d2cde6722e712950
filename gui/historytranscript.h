// A conversation read from its history file for the history window: a window
// of records (a huge file is never read whole) and its text and HTML forms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QString>

#include "core/history/rereading.h"
#include "telvo/history.h"

namespace telvo::gui {

struct TranscriptLine {
    uint64_t offset = 0;  // of the record in its file
    history::HistoryRecord record;
    std::string text;  // as the user reads it (UTF-8, fields on lines)
};

struct Transcript {
    std::vector<TranscriptLine> lines;
    bool earlier = false;  // records before the first line were left out
    bool later = false;
    bool damaged = false;  // the reader stepped over damaged bytes
};

// The records around target (or the last ones when there is none), at most
// about maxBytes of the file. codepage: of texts that are not UTF-8.
// rereading (may be null): received records read again in another code page.
Transcript loadTranscript(const std::string& path, const uint64_t* target, int codepage,
                          uint64_t maxBytes = 1u << 20,
                          const history::Rereading* rereading = nullptr, uint32_t uin = 0);

QString directionText(uint8_t direction);
QString stampText(const history::HistoryRecord& record);

// Date separators, direction, sender and time per message; URLs are links;
// each record is anchored as "r<offset>", the one at mark is highlighted.
QString transcriptHtml(const Transcript& transcript, const QString& contact, const QString& own,
                       uint64_t mark);
QString transcriptText(const Transcript& transcript, const QString& contact, const QString& own);

}  // namespace telvo::gui
