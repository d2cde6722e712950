#include "gui/awaytextprompt.h"

#include <algorithm>
#include <cstdio>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/awaytextedit.h"
#include "gui/coreapi.h"
#include "telvo/kit.h"

namespace telvo::gui {

namespace {

QPointer<AwayTextPrompt>& openPrompt() {
    static QPointer<AwayTextPrompt> prompt;
    return prompt;
}

std::string textKey(int32_t mode) {
    char key[16];
    std::snprintf(key, sizeof key, "msg:%04x", static_cast<unsigned>(mode) & 0x1FF);
    return key;
}

std::string recentKey(int i) {
    return "msg:Recent" + std::to_string(i);
}

std::string loadText(ICQSession* session, const std::string& key) {
    char text[AwayTextPrompt::kMaxBytes + 1] = {};
    ICQLoadString(session, key.c_str(), sizeof text, text, "");
    return text;
}

// At most the limit in bytes of UTF-8, cut where a character starts.
std::string bounded(const QString& text) {
    QByteArray bytes = text.toUtf8();
    int n = std::min<int>(int(bytes.size()), AwayTextPrompt::kMaxBytes);
    while (n > 0 && n < bytes.size() && (uint8_t(bytes[n]) & 0xC0) == 0x80) --n;
    return std::string(bytes.constData(), size_t(n));
}

// The first line, short enough for the list of texts used before.
QString summary(const std::string& text) {
    QString line = QString::fromStdString(text).section('\n', 0, 0);
    return line.size() > 60 ? line.left(59) + "…" : line;
}

}  // namespace

bool offersAwayText(int32_t mode) {
    switch (mode) {
        case 0x01:
        case 0x05:
        case 0x11:
        case 0x13:
        case 0x20:
            return true;
        default:
            return false;
    }
}

std::vector<std::string> AwayTextPrompt::recentTexts(ICQSession* session) {
    std::vector<std::string> texts;
    for (int i = 0; i < kRemembered; ++i) {
        std::string text = loadText(session, recentKey(i));
        if (!text.empty())
            texts.push_back(text);
    }
    return texts;
}

AwayTextPrompt* AwayTextPrompt::current() {
    return openPrompt();
}

AwayTextPrompt* AwayTextPrompt::offer(ICQSession* session, int32_t mode, QWidget* parent) {
    QPointer<AwayTextPrompt>& prompt = openPrompt();
    if (prompt.isNull() || prompt->m_session != session)
        prompt = new AwayTextPrompt(session, parent);
    prompt->showMode(mode);
    prompt->show();
    prompt->raise();
    prompt->activateWindow();
    prompt->m_text->setFocus();
    return prompt;
}

AwayTextPrompt::AwayTextPrompt(ICQSession* session, QWidget* parent)
    : QDialog(parent), m_session(session) {
    setObjectName("awayText");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Away message"));
    m_status = new QLabel;
    m_status->setObjectName("status");
    m_recent = new QComboBox;
    m_recent->setObjectName("recent");
    m_recent->setAccessibleName(tr("Texts used before"));
    m_text = new AwayTextEdit;
    m_text->setObjectName("text");
    m_text->setAccessibleName(tr("Away message"));
    auto* hint =
        new QLabel(tr("Return starts a new line, Ctrl+Return keeps the text, "
                      "Esc leaves the current text."));
    hint->setObjectName("hint");
    hint->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("ok");
    buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancel");
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Keep current"));
    // Ctrl+Return keeps the text; Esc puts the current one back and leaves
    m_text->setSaveButton(buttons->button(QDialogButtonBox::Ok));
    connect(m_text, &AwayTextEdit::reverted, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_recent);
    layout->addWidget(m_text, 1);
    layout->addWidget(hint);
    layout->addWidget(buttons);
    resize(420, 260);

    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        keep();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_recent, &QComboBox::activated, this, [this](int row) {
        QVariant text = m_recent->itemData(row);
        if (text.isValid())
            m_text->setPlainText(text.toString());
        m_text->setFocus();
    });
}

void AwayTextPrompt::showMode(int32_t mode) {
    m_mode = mode;
    char name[32] = {};
    ICQQueryModeText(m_session, mode, sizeof name, name);
    setWindowTitle(tr("Away message: %1").arg(QString::fromUtf8(name)));
    m_status->setText(tr("The message people see while you are %1:").arg(QString::fromUtf8(name)));
    m_status->setBuddy(m_text);
    m_text->setKeptText(QString::fromStdString(loadText(m_session, textKey(mode))));
    m_text->moveCursor(QTextCursor::End);
    m_recent->clear();
    std::vector<std::string> recent = recentTexts(m_session);
    m_recent->addItem(recent.empty() ? tr("No texts used before") : tr("Texts used before…"));
    for (const std::string& text : recent)
        m_recent->addItem(summary(text), QString::fromStdString(text));
    m_recent->setEnabled(!recent.empty());
}

void AwayTextPrompt::keep() {
    std::string text = bounded(m_text->toPlainText());
    ICQSaveString(m_session, textKey(m_mode).c_str(), text.c_str());
    if (text.empty())
        return;
    // the latest first, each text once
    std::vector<std::string> recent = recentTexts(m_session);
    recent.erase(std::remove(recent.begin(), recent.end(), text), recent.end());
    recent.insert(recent.begin(), text);
    recent.resize(std::min<size_t>(recent.size(), kRemembered));
    for (int i = 0; i < kRemembered; ++i)
        ICQSaveString(m_session, recentKey(i).c_str(),
                      size_t(i) < recent.size() ? recent[size_t(i)].c_str() : "");
}

}  // namespace telvo::gui
