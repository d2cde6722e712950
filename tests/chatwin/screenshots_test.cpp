// Pictures of the chat window and the transfer windows for reviewers.
#include <QPixmap>
#include <QTest>

#include "chatwinfixture.h"

namespace telvo::test {
namespace {

TEST_F(ChatWinTest, Screenshots) {
    std::snprintf(chat->peerFont, sizeof chat->peerFont, "Courier");
    chat->peerFontSize = 10;
    chatwin::ChatWindow* window = open();
    ASSERT_NE(window, nullptr);
    window->resize(560, 340);
    pump();
    for (const char* line : {"Hello! Are you there?", "/me waves from the other side",
                             "This line is long enough to run past the right edge of the view, so "
                             "it is broken into pieces that read from top to bottom."})
        postText(chat->window, UM_CHATLINE, chat.get(), line);
    pump();
    window->entry()->setText("Yes, I am here.");
    QTest::keyClick(window->entry(), Qt::Key_Return);
    window->entry()->setText("typing a line...");
    pump();
    saveScreenshot(window, "chat-window.png");

    auto transfer = transferRecord(FILE_RECEIVING, "holiday-photos.tar", 3, 7'340'032);
    TelvoWindow handle = ICQOpenTransferWin(fixture->session, transfer.get());
    auto* files = dynamic_cast<chatwin::TransferWindow*>(gui::QtWindow::fromHandle(handle));
    ASSERT_NE(files, nullptr);
    transfer->fileNumber = 2;
    postText(handle, UM_FILENAME, transfer.get(), "holiday-photos.tar");
    transfer->fileSize = 3'000'000;
    transfer->filePosition = 1'250'000;
    transfer->bytesDone = 3'650'000;
    transfer->bytesCounted = 3'650'000;
    transfer->activeSeconds = 25;
    transfer->speed = 80;
    platform::postMessage(handle, UM_FILESTATE, 0, FILE_RECEIVING_DATA);
    for (int second = 0; second < 26; ++second)
        platform::postMessage(handle, UM_FILETICK, 0, reinterpret_cast<TelvoParam>(transfer.get()));
    platform::postMessage(handle, UM_FILESPEED, 0, 0);
    pump();
    saveScreenshot(files, "transfer-window.png");

    platform::postMessage(handle, UM_FILEEXISTS, reinterpret_cast<TelvoParam>(transfer.get()), 0);
    pump();
    ASSERT_NE(files->question(), nullptr);
    files->question()->adjustSize();
    pump();
    saveScreenshot(files->question(), "transfer-exists.png");
    files->close();
    pump();

    RecordingWindow notebook(nullptr, Qt::Window);
    TelvoWindow page = chatwin::makeChatPage(notebook.handle(), 608);
    ICQDialogData data{};
    data.session = fixture->session;
    platform::sendMessage(page, UM_SETDATA, reinterpret_cast<TelvoParam>(&data), 0);
    notebook.resize(520, 160);
    gui::QtWindow::fromHandle(page)->resize(520, 160);
    notebook.show();
    pump();
    saveScreenshot(&notebook, "chat-options.png");
}

}  // namespace
}  // namespace telvo::test
