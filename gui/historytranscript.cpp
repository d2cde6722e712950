#include "gui/historytranscript.h"

#include <algorithm>

#include <QCoreApplication>
#include <QRegularExpression>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/history/indexdocument.h"

namespace telvo::gui {

namespace {

QString dateText(const history::HistoryRecord& r) {
    return QString::asprintf("%04d-%02d-%02d", r.year, r.month, r.day);
}

QString timeText(const history::HistoryRecord& r) {
    return QString::asprintf("%02d:%02d:%02d", r.hour, r.minute, r.second);
}

QString sender(const history::HistoryRecord& r, const QString& contact, const QString& own) {
    // Any direction other than received counts as the user's own.
    return r.direction == HISTORY_RECEIVED ? contact : own;
}

// Escaped text with web addresses made links and line breaks kept.
QString linkedHtml(const QString& text) {
    static const QRegularExpression url(R"((https?://|ftp://|www\.)[^\s<>"]+)");
    QString out;
    qsizetype at = 0;
    for (auto it = url.globalMatch(text); it.hasNext();) {
        QRegularExpressionMatch match = it.next();
        // The pattern runs over the raw text, and the gaps and links are escaped piece by piece.
        // Escaping the whole text first would change the offsets the matches refer to.
        out += text.mid(at, match.capturedStart() - at).toHtmlEscaped();
        QString link = match.captured();
        QString target = link.startsWith("www.") ? "http://" + link : link;
        out += "<a href=\"" + target.toHtmlEscaped() + "\">" + link.toHtmlEscaped() + "</a>";
        at = match.capturedEnd();
    }
    out += text.mid(at).toHtmlEscaped();
    // Last, because the escaping above would turn the br tags into visible text.
    return out.replace('\n', "<br>");
}

}  // namespace

QString directionText(uint8_t direction) {
    switch (direction) {
        case HISTORY_RECEIVED:
            return QCoreApplication::translate("History", "Received");
        case HISTORY_SENT_SERVER:
            return QCoreApplication::translate("History", "Sent thru server");
        case HISTORY_SENT_DIRECT:
            return QCoreApplication::translate("History", "Sent directly");
        default:
            return QStringLiteral("?");
    }
}

QString stampText(const history::HistoryRecord& record) {
    return dateText(record) + " " + timeText(record);
}

Transcript loadTranscript(const std::string& path, const uint64_t* target, int codepage,
                          uint64_t maxBytes, const history::Rereading* rereading, uint32_t uin) {
    Transcript transcript;
    int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return transcript;
    struct stat info {};
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(file);
        return transcript;
    }
    uint64_t size = static_cast<uint64_t>(info.st_size);
    uint64_t begin = 0;
    if (size > maxBytes) {
        uint64_t centre = target != nullptr ? std::min(*target, size) : size;
        begin = centre > maxBytes / 2 ? centre - maxBytes / 2 : 0;
        if (target == nullptr)
            begin = size - maxBytes;
        begin = std::min(begin, size - maxBytes);
    }
    uint64_t end = std::min(size, begin + maxBytes);
    // a window that starts inside the file gets a header of its own; the
    // reader steps over the part record it may start in
    size_t lead = begin == 0 ? 0 : history::kHeaderSize;
    std::vector<uint8_t> bytes(lead + (end - begin), 0);
    ssize_t got = ::pread(file, bytes.data() + lead, end - begin, static_cast<off_t>(begin));
    ::close(file);
    bytes.resize(lead + static_cast<size_t>(std::max<ssize_t>(got, 0)));
    history::ReadResult read = history::readHistory(bytes);
    uint64_t base = begin - lead;
    std::optional<history::KeptBytes> kept;
    if (rereading != nullptr && rereading->codepage != 0)
        kept.emplace(rereading->indexPath);
    for (size_t i = 0; i < read.records.size(); ++i) {
        TranscriptLine line;
        line.offset = base + read.recordOffsets[i];
        line.text =
            kept ? history::rereadText(read.records[i], kept->at(uin, line.offset), *rereading)
                 : history::readableText(read.records[i], codepage);
        line.record = std::move(read.records[i]);
        transcript.lines.push_back(std::move(line));
    }
    transcript.earlier = begin > 0;
    transcript.later = end < size;
    // in a window, damage at its edges is only where it was cut
    for (size_t i = 0; i < read.damaged.size(); ++i) {
        bool leadingCut = begin > 0 && read.damaged[i].offset == lead;
        bool trailingCut = end < size && read.damagedTail && i + 1 == read.damaged.size();
        if (!leadingCut && !trailingCut)
            transcript.damaged = true;
    }
    return transcript;
}

QString transcriptHtml(const Transcript& transcript, const QString& contact, const QString& own,
                       uint64_t mark) {
    QString html = "<html><body style=\"font-family: sans-serif;\">";
    if (transcript.earlier)
        html += "<p style=\"color: gray;\"><i>" +
                QCoreApplication::translate("History", "Earlier messages are not shown.") +
                "</i></p>";
    if (transcript.damaged)
        html += "<p style=\"color: #a04000;\"><i>" +
                QCoreApplication::translate("History",
                                            "Damaged parts of this history file were skipped.") +
                "</i></p>";
    QString day;
    for (const TranscriptLine& line : transcript.lines) {
        const history::HistoryRecord& r = line.record;
        if (dateText(r) != day) {
            day = dateText(r);
            html += "<h4 style=\"color: #555; text-align: center;\">— " + day + " —</h4>";
        }
        bool marked = line.offset == mark;
        QString colour = r.direction == HISTORY_RECEIVED ? "#1a4f9c" : "#2a7a2a";
        html += QString("<a name=\"r%1\"></a><table width=\"100%\" cellpadding=\"3\"%2><tr><td>")
                    .arg(line.offset)
                    .arg(marked ? " bgcolor=\"#fff2a8\"" : "");
        html += "<span style=\"color: " + colour + "; font-weight: bold;\">" +
                sender(r, contact, own).toHtmlEscaped() + "</span> <span style=\"color: gray;\">" +
                timeText(r) + " · " + directionText(r.direction) + "</span><br>" +
                linkedHtml(QString::fromStdString(line.text)) + "</td></tr></table>";
    }
    if (transcript.later)
        html += "<p style=\"color: gray;\"><i>" +
                QCoreApplication::translate("History", "Later messages are not shown.") +
                "</i></p>";
    return html + "</body></html>";
}

QString transcriptText(const Transcript& transcript, const QString& contact, const QString& own) {
    QString text;
    QString day;
    for (const TranscriptLine& line : transcript.lines) {
        const history::HistoryRecord& r = line.record;
        if (dateText(r) != day) {
            day = dateText(r);
            text += "--- " + day + " ---\n";
        }
        text += "[" + timeText(r) + "] " + sender(r, contact, own) + " (" +
                directionText(r.direction) + "): " + QString::fromStdString(line.text) + "\n";
    }
    return text;
}

}  // namespace telvo::gui
