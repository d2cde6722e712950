// The core library's string table: every text the core and the interface
// libraries load by id from it (ICQLoadMsg). Ids are sorted for lookup.
#include <iterator>

#include "platform/texttranslator.h"
#include "telvo/strings.h"

namespace telvo {

namespace {

constexpr TableEntry kStrings[] = {
    //: alert box text
    {1, QT_TRANSLATE_NOOP3("CoreStrings", "Not connected to ICQ Network", "1")},
    //: alert box text
    {2, QT_TRANSLATE_NOOP3("CoreStrings", "Can't load contact list", "2")},
    //: alert box text
    {3, QT_TRANSLATE_NOOP3("CoreStrings", "Can't deliver direct message, try thru server", "3")},
    //: alert box text
    {4, QT_TRANSLATE_NOOP3("CoreStrings", "Invalid search", "4")},
    //: alert box text
    {5, QT_TRANSLATE_NOOP3("CoreStrings", "Graphic interface was busy, can't update info", "5")},
    //: alert box text
    {6, QT_TRANSLATE_NOOP3("CoreStrings", "Can't find contact list file, created a new one", "6")},
    //: alert box text
    {7, QT_TRANSLATE_NOOP3("CoreStrings", "User's information saved on server", "7")},
    //: alert box text
    {8, QT_TRANSLATE_NOOP3("CoreStrings", "Can't update user's information on server", "8")},
    //: alert box text
    {9, QT_TRANSLATE_NOOP3("CoreStrings", "Authorization mode changed on server", "9")},
    //: alert box text
    {10, QT_TRANSLATE_NOOP3("CoreStrings", "Can't change authorization mode on server", "10")},
    //: alert box text
    {11, QT_TRANSLATE_NOOP3("CoreStrings", "Can't find server's name, using default", "11")},
    //: alert box text
    {12, QT_TRANSLATE_NOOP3("CoreStrings", "Timeout in chat session initialization", "12")},
    //: alert box text
    {13, QT_TRANSLATE_NOOP3("CoreStrings", "Can't load DCPLUS.DLL, translation disabled", "13")},
    //: alert box text
    {14, QT_TRANSLATE_NOOP3("CoreStrings", "Message too long to send thru server", "14")},
    //: title of the options notebook: nick and ICQ number
    {50, QT_TRANSLATE_NOOP3("CoreStrings", "Telvo Main settings for %s (ICQ# %d)", "50")},
    //: button or field label of the message window
    {107, QT_TRANSLATE_NOOP3("CoreStrings", "Read Next", "107")},
    //: button or field label of the message window
    {108, QT_TRANSLATE_NOOP3("CoreStrings", "Close", "108")},
    //: button or field label of the message window
    {109, QT_TRANSLATE_NOOP3("CoreStrings", "Add to list", "109")},
    //: button or field label of the message window
    {110, QT_TRANSLATE_NOOP3("CoreStrings", "Refuse", "110")},
    //: button or field label of the message window
    {111, QT_TRANSLATE_NOOP3("CoreStrings", "Authorize", "111")},
    //: button or field label of the message window
    {112, QT_TRANSLATE_NOOP3("CoreStrings", "Send thru server", "112")},
    //: button or field label of the message window
    {113, QT_TRANSLATE_NOOP3("CoreStrings", "Send", "113")},
    //: button or field label of the message window
    {114, QT_TRANSLATE_NOOP3("CoreStrings", "Reply", "114")},
    //: button or field label of the message window
    {115, QT_TRANSLATE_NOOP3("CoreStrings", "Create object", "115")},
    //: button or field label of the message window
    {116, QT_TRANSLATE_NOOP3("CoreStrings", "Open", "116")},
    //: button or field label of the message window
    {117, QT_TRANSLATE_NOOP3("CoreStrings", "Authorize me", "117")},
    //: button or field label of the message window
    {128, QT_TRANSLATE_NOOP3("CoreStrings", "Accept", "128")},
    //: button or field label of the message window
    {129, QT_TRANSLATE_NOOP3("CoreStrings", "Reject", "129")},
    //: button or field label of the message window
    {131, QT_TRANSLATE_NOOP3("CoreStrings", "Select file", "131")},
    //: button or field label of the message window
    {373, QT_TRANSLATE_NOOP3("CoreStrings", "Nick:", "373")},
    //: button or field label of the message window
    {374, QT_TRANSLATE_NOOP3("CoreStrings", "ICQ#", "374")},
    //: button or field label of the message window
    {375, QT_TRANSLATE_NOOP3("CoreStrings", "E-Mail:", "375")},
    //: button or field label of the message window
    {376, QT_TRANSLATE_NOOP3("CoreStrings", "Date:", "376")},
    //: button or field label of the message window
    {377, QT_TRANSLATE_NOOP3("CoreStrings", "Time:", "377")},
    //: button or field label of the message window
    {378, QT_TRANSLATE_NOOP3("CoreStrings", "Name:", "378")},
    //: About box
    {900, QT_TRANSLATE_NOOP3("CoreStrings", "Telvo", "900")},
    //: About box
    {901, QT_TRANSLATE_NOOP3("CoreStrings", "An instant messenger for the ICQ network", "901")},
    //: status name in the status menu and the contact list
    {1005, QT_TRANSLATE_NOOP3("CoreStrings", "Online", "1005")},
    //: status name in the status menu and the contact list
    {1006, QT_TRANSLATE_NOOP3("CoreStrings", "Away", "1006")},
    //: status name in the status menu and the contact list
    {1007, QT_TRANSLATE_NOOP3("CoreStrings", "Offline", "1007")},
    //: status name in the status menu and the contact list
    {1012, QT_TRANSLATE_NOOP3("CoreStrings", "Busy", "1012")},
    //: status name in the status menu and the contact list
    {1013, QT_TRANSLATE_NOOP3("CoreStrings", "Free for Chat", "1013")},
    //: status name in the status menu and the contact list
    {1014, QT_TRANSLATE_NOOP3("CoreStrings", "Invisible", "1014")},
    //: status name in the status menu and the contact list
    {1040, QT_TRANSLATE_NOOP3("CoreStrings", "N/A", "1040")},
    //: status name in the status menu and the contact list
    {1042, QT_TRANSLATE_NOOP3("CoreStrings", "DND", "1042")},
    //: notice line in the chat window
    {1200, QT_TRANSLATE_NOOP3("CoreStrings", "User disconnected", "1200")},
    //: notice line in the chat window
    {1201, QT_TRANSLATE_NOOP3("CoreStrings", "%s enters the chat", "1201")},
    //: notice line in the chat window
    {1202, QT_TRANSLATE_NOOP3("CoreStrings", "Warning: Bad handshake received from %s", "1202")},
    //: notice line in the chat window
    {1203, QT_TRANSLATE_NOOP3("CoreStrings", "Warning: Error receiving handshake from %s", "1203")},
    //: title of the chat colour selection
    {1204, QT_TRANSLATE_NOOP3("CoreStrings", "Select background", "1204")},
    //: title of the chat colour selection
    {1205, QT_TRANSLATE_NOOP3("CoreStrings", "Select foreground", "1205")},
    //: status button while connecting
    {3003, QT_TRANSLATE_NOOP3("CoreStrings", "Connecting", "3003")},
    //: connection line while connecting
    {3010, QT_TRANSLATE_NOOP3("CoreStrings", "Connecting…", "3010")},
    //: connection line; %s is the server and port
    {3011, QT_TRANSLATE_NOOP3("CoreStrings", "Connecting to %s…", "3011")},
    //: connection line
    {3012, QT_TRANSLATE_NOOP3("CoreStrings", "Password rejected", "3012")},
    //: connection line
    {3013, QT_TRANSLATE_NOOP3("CoreStrings", "Server busy (this UIN may be logged on elsewhere)",
                              "3013")},
    //: connection line; %s is the system's error text
    {3014, QT_TRANSLATE_NOOP3("CoreStrings", "Network error: %s", "3014")},
    //: connection line
    {3015, QT_TRANSLATE_NOOP3("CoreStrings", "Disconnected by the server", "3015")},
    //: connection line
    {3016, QT_TRANSLATE_NOOP3("CoreStrings", "Server not answering", "3016")},
    //: connection line; %s is the reason, %d the seconds
    {3017, QT_TRANSLATE_NOOP3("CoreStrings", "%s: retrying in %d s", "3017")},
    //: connection line after the machine went to sleep
    {3018, QT_TRANSLATE_NOOP3("CoreStrings", "Suspended", "3018")},
    //: message window title; %s is the contact's nick
    {6000, QT_TRANSLATE_NOOP3("CoreStrings", "Reply to %s", "6000")},
    //: message window title; %s is the contact's nick
    {6001, QT_TRANSLATE_NOOP3("CoreStrings", "Chat Request to %s", "6001")},
    //: message window title; %s is the contact's nick
    {6002, QT_TRANSLATE_NOOP3("CoreStrings", "Message to %s", "6002")},
    //: message window title; %s is the contact's nick
    {6003, QT_TRANSLATE_NOOP3("CoreStrings", "Message from %s", "6003")},
    //: message window title; %s is the contact's nick
    {6004, QT_TRANSLATE_NOOP3("CoreStrings", "URL from %s", "6004")},
    //: message window title; %s is the contact's nick
    {6005, QT_TRANSLATE_NOOP3("CoreStrings", "Send URL to %s", "6005")},
    //: message window title; %s is the contact's nick
    {6006, QT_TRANSLATE_NOOP3("CoreStrings", "Chat Request from %s", "6006")},
    //: message window title; %s is the contact's nick
    {6007, QT_TRANSLATE_NOOP3("CoreStrings", "Authorization Request from %s", "6007")},
    //: message window title; %s is the contact's nick
    {6008, QT_TRANSLATE_NOOP3("CoreStrings", "Authorization refused by %s", "6008")},
    //: message window title; %s is the contact's nick
    {6009, QT_TRANSLATE_NOOP3("CoreStrings", "You were added by %s", "6009")},
    //: message window title; %s is the contact's nick
    {6010, QT_TRANSLATE_NOOP3("CoreStrings", "You were authorized by %s", "6010")},
    //: message window title; %s is the contact's nick
    {6011, QT_TRANSLATE_NOOP3("CoreStrings", "WWPager Message", "6011")},
    //: message window title; %s is the contact's nick
    {6012, QT_TRANSLATE_NOOP3("CoreStrings", "E-Mail Express", "6012")},
    //: message window title; %s is the contact's nick
    {6013, QT_TRANSLATE_NOOP3("CoreStrings", "File from %s", "6013")},
    //: message window title; %s is the contact's nick
    {6014, QT_TRANSLATE_NOOP3("CoreStrings", "File to %s", "6014")},
    //: message window title; %s is the contact's nick
    {6015, QT_TRANSLATE_NOOP3("CoreStrings", "Auto-accepted file from %s", "6015")},
    //: label in the message window
    {6032, QT_TRANSLATE_NOOP3("CoreStrings", "You were added!", "6032")},
    //: label in the message window
    {6033, QT_TRANSLATE_NOOP3("CoreStrings", "To", "6033")},
    //: label in the message window
    {6034, QT_TRANSLATE_NOOP3("CoreStrings", "From", "6034")},
    //: label in the message window
    {6035, QT_TRANSLATE_NOOP3("CoreStrings", "Action", "6035")},
    //: label in the message window
    {6036, QT_TRANSLATE_NOOP3("CoreStrings", "Response Action", "6036")},
    //: label in the message window
    {6037, QT_TRANSLATE_NOOP3("CoreStrings", "Authorization ok!", "6037")},
    //: label in the message window
    {6038, QT_TRANSLATE_NOOP3("CoreStrings", "Unknown message from %s (%04x)", "6038")},
    //: label in the message window
    {6039, QT_TRANSLATE_NOOP3("CoreStrings", "IP:", "6039")},
    //: label in the message window
    {6049, QT_TRANSLATE_NOOP3("CoreStrings", "Subject:", "6049")},
    //: label in the message window
    {6050, QT_TRANSLATE_NOOP3("CoreStrings", "Real name:", "6050")},
    //: label in the message window
    {6051, QT_TRANSLATE_NOOP3("CoreStrings", "N/A", "6051")},
    //: label in the message window
    {6052, QT_TRANSLATE_NOOP3("CoreStrings", "bytes", "6052")},
    //: title of the file selection dialog of the message window
    {6053, QT_TRANSLATE_NOOP3("CoreStrings", "Select file to send", "6053")},
    //: added to a message window title for an urgent message
    {6054, QT_TRANSLATE_NOOP3("CoreStrings", " (Urgent)", "6054")},
    //: group title in the existing-file dialog: file number of count
    {6055, QT_TRANSLATE_NOOP3("CoreStrings", "File %d/%d", "6055")},
    //: title of the away text window; %s is the contact's nick
    {6101, QT_TRANSLATE_NOOP3("CoreStrings", "Request refused by %s", "6101")},
    //: title of the away text window; %s is the contact's nick
    {6104, QT_TRANSLATE_NOOP3("CoreStrings", "%s is away", "6104")},
    //: title of the away text window; %s is the contact's nick
    {6109, QT_TRANSLATE_NOOP3("CoreStrings", "%s is busy", "6109")},
    //: title of the away text window; %s is the contact's nick
    {6110, QT_TRANSLATE_NOOP3("CoreStrings", "%s is in DND mode", "6110")},
    //: title of the away text window; %s is the contact's nick
    {6114, QT_TRANSLATE_NOOP3("CoreStrings", "%s is not available", "6114")},
    //: title of the question before removing a contact
    {6115, QT_TRANSLATE_NOOP3("CoreStrings", "Delete user %d", "6115")},
    //: question before removing a contact
    {6116, QT_TRANSLATE_NOOP3("CoreStrings", "Remove user %s from contact list?", "6116")},
    //: message box: caption, full stop, text
    {6117, QT_TRANSLATE_NOOP3("CoreStrings",
                              "New release detected.Please, verify your configuration", "6117")},
    {6118, {":\\os2\\install\\control.pm", nullptr}},
    //: code page on the Locale page; keep the number before the full stop
    {6200, QT_TRANSLATE_NOOP3("CoreStrings", "0.No codepage translation", "6200")},
    //: code page on the Locale page; keep the number before the full stop
    {6201, QT_TRANSLATE_NOOP3("CoreStrings", "437.US-Ascii", "6201")},
    //: code page on the Locale page; keep the number before the full stop
    {6202, QT_TRANSLATE_NOOP3("CoreStrings", "1004.ISO 8859-1 (Latin1)", "6202")},
    //: code page on the Locale page; keep the number before the full stop
    {6203, QT_TRANSLATE_NOOP3("CoreStrings", "1250.ISO 8859-2 (Latin2/PN)", "6203")},
    //: code page on the Locale page; keep the number before the full stop
    {6204, QT_TRANSLATE_NOOP3("CoreStrings", "915.ISO 8859-5 (Cyrillic)", "6204")},
    //: code page on the Locale page; keep the number before the full stop
    {6205, QT_TRANSLATE_NOOP3("CoreStrings", "866.Russia (866)", "6205")},
    //: code page on the Locale page; keep the number before the full stop
    {6206, QT_TRANSLATE_NOOP3("CoreStrings", "855.Cyrillic (855)", "6206")},
    //: code page on the Locale page; keep the number before the full stop
    {6207, QT_TRANSLATE_NOOP3("CoreStrings", "1251.Cyrillic Windows (1251)", "6207")},
    //: code page on the Locale page; keep the number before the full stop
    {6208, QT_TRANSLATE_NOOP3("CoreStrings", "878.Russia - Internet (KOI8)", "6208")},
    //: code page on the Locale page; keep the number before the full stop
    {6209, QT_TRANSLATE_NOOP3("CoreStrings", "1283.Apple Cyrillic", "6209")},
    //: code page on the Locale page; keep the number before the full stop
    {6210, QT_TRANSLATE_NOOP3("CoreStrings", "1025.Cyrillic - EBCDIC", "6210")},
    //: code page on the Locale page; keep the number before the full stop
    {6211, QT_TRANSLATE_NOOP3("CoreStrings", "1252.Western (1252)", "6211")},
    //: code page on the Locale page; keep the number before the full stop
    {6212, QT_TRANSLATE_NOOP3("CoreStrings", "1253.Greek (1253)", "6212")},
    //: code page on the Locale page; keep the number before the full stop
    {6213, QT_TRANSLATE_NOOP3("CoreStrings", "1254.Turkish (1254)", "6213")},
    //: code page on the Locale page; keep the number before the full stop
    {6214, QT_TRANSLATE_NOOP3("CoreStrings", "1255.Hebrew (1255)", "6214")},
    //: code page on the Locale page; keep the number before the full stop
    {6215, QT_TRANSLATE_NOOP3("CoreStrings", "1256.Arabic (1256)", "6215")},
    //: code page on the Locale page; keep the number before the full stop
    {6216, QT_TRANSLATE_NOOP3("CoreStrings", "1257.Baltic (1257)", "6216")},
    //: code page on the Locale page; keep the number before the full stop
    {6217, QT_TRANSLATE_NOOP3("CoreStrings", "943.Japanese (Shift-JIS)", "6217")},
    //: code page on the Locale page; keep the number before the full stop
    {6218, QT_TRANSLATE_NOOP3("CoreStrings", "1386.Chinese Simplified (GBK)", "6218")},
    //: code page on the Locale page; keep the number before the full stop
    {6219, QT_TRANSLATE_NOOP3("CoreStrings", "950.Chinese Traditional (Big5)", "6219")},
    //: code page on the Locale page; keep the number before the full stop
    {6220, QT_TRANSLATE_NOOP3("CoreStrings", "949.Korean (EUC-KR)", "6220")},
    //: code page on the Locale page; keep the number before the full stop
    {6221, QT_TRANSLATE_NOOP3("CoreStrings", "1208.Unicode (UTF-8)", "6221")},
    //: label before the code-page choice of the message window
    {6225, QT_TRANSLATE_NOOP3("CoreStrings", "Code page:", "6225")},
    //: code-page choice: the account's own code page; %s is its name
    {6226, QT_TRANSLATE_NOOP3("CoreStrings", "Account default (%s)", "6226")},
    //: why a text cannot be sent; the first %s is the code page, the second the characters
    {6227, QT_TRANSLATE_NOOP3("CoreStrings", "cannot be sent in %s: %s", "6227")},
    //: warning in the message window; the first %s is the code page, the second the characters
    {6228, QT_TRANSLATE_NOOP3("CoreStrings", "These characters cannot be sent in %s: %s", "6228")},
    //: label before the code-page choice for sending
    {6229, QT_TRANSLATE_NOOP3("CoreStrings", "Send in:", "6229")},
    //: menu entry that opens the contact's code-page choice
    {6230, QT_TRANSLATE_NOOP3("CoreStrings", "Code page of contact...", "6230")},
    //: where the default code page comes from on the Locale page
    {6231, QT_TRANSLATE_NOOP3("CoreStrings", "Chosen in the profile", "6231")},
    //: where the default code page comes from; %s is the language
    {6232, QT_TRANSLATE_NOOP3("CoreStrings", "From your language (%s)", "6232")},
    //: where the default code page comes from; %s is the country
    {6233, QT_TRANSLATE_NOOP3("CoreStrings", "From your country (%s)", "6233")},
    //: where the default code page comes from; %s is the language
    {6234, QT_TRANSLATE_NOOP3("CoreStrings", "Western: no rule for your language (%s)", "6234")},
    //: warning under the code-page choice
    {6235,
     QT_TRANSLATE_NOOP3("CoreStrings", "Some characters cannot be sent in this code page", "6235")},
    //: label before the code page a received text is read as
    {6236, QT_TRANSLATE_NOOP3("CoreStrings", "Read as", "6236")},
    {6250, {"8.Helv", nullptr}},
    {6251, {"8.Courier", nullptr}},
    {6252, {"8.Helv", nullptr}},
    {6253, {"8.Helv", nullptr}},
    {6254, {"8.Courier", nullptr}},
    {6255, {"8.Helv", nullptr}},
    //: status of a file transfer window
    {6270, QT_TRANSLATE_NOOP3("CoreStrings", "Initializing", "6270")},
    //: status of a file transfer window
    {6271, QT_TRANSLATE_NOOP3("CoreStrings", "Connecting", "6271")},
    //: status of a file transfer window
    {6272, QT_TRANSLATE_NOOP3("CoreStrings", "Handshake", "6272")},
    //: status of a file transfer window
    {6273, QT_TRANSLATE_NOOP3("CoreStrings", "Sending", "6273")},
    //: status of a file transfer window
    {6274, QT_TRANSLATE_NOOP3("CoreStrings", "Receiving", "6274")},
    //: status of a file transfer window
    {6277, QT_TRANSLATE_NOOP3("CoreStrings", "Timeout", "6277")},
    //: status of a file transfer window
    {6278, QT_TRANSLATE_NOOP3("CoreStrings", "Received", "6278")},
    //: status of a file transfer window
    {6279, QT_TRANSLATE_NOOP3("CoreStrings", "Sent", "6279")},
    //: status of a file transfer window
    {6280, QT_TRANSLATE_NOOP3("CoreStrings", "Failed", "6280")},
    //: status of a file transfer window
    {6281, QT_TRANSLATE_NOOP3("CoreStrings", "Skipped", "6281")},
    //: status of a file transfer window
    {6282, QT_TRANSLATE_NOOP3("CoreStrings", "Waiting", "6282")},
    //: status of a file transfer window
    {6283, QT_TRANSLATE_NOOP3("CoreStrings", "Terminated", "6283")},
    //: status of a file transfer window
    {6284, QT_TRANSLATE_NOOP3("CoreStrings", "0 Files", "6284")},
    //: status of a file transfer window
    {6285, QT_TRANSLATE_NOOP3("CoreStrings", "Waiting", "6285")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6300, QT_TRANSLATE_NOOP3("CoreStrings", "S0010.System startup", "6300")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6301, QT_TRANSLATE_NOOP3("CoreStrings", "S0001.System online", "6301")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6302, QT_TRANSLATE_NOOP3("CoreStrings", "S0002.System offline", "6302")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6303, QT_TRANSLATE_NOOP3("CoreStrings", "U0001.User online", "6303")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6304, QT_TRANSLATE_NOOP3("CoreStrings", "U0002.User offline", "6304")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6305, QT_TRANSLATE_NOOP3("CoreStrings", "s0001.System message", "6305")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6306, QT_TRANSLATE_NOOP3("CoreStrings", "s0004.System URL", "6306")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6307, QT_TRANSLATE_NOOP3("CoreStrings", "s0013.Web pager", "6307")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6308, QT_TRANSLATE_NOOP3("CoreStrings", "u0001.User message", "6308")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6309, QT_TRANSLATE_NOOP3("CoreStrings", "u0004.User URL", "6309")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6310, QT_TRANSLATE_NOOP3("CoreStrings", "u9999.User urgent message", "6310")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6311, QT_TRANSLATE_NOOP3("CoreStrings", "s0006.Authorization request", "6311")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6312, QT_TRANSLATE_NOOP3("CoreStrings", "S0003.System Status change", "6312")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6313, QT_TRANSLATE_NOOP3("CoreStrings", "U0003.User Status change", "6313")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6314, QT_TRANSLATE_NOOP3("CoreStrings", "U0007.User connected", "6314")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6315, QT_TRANSLATE_NOOP3("CoreStrings", "U0008.User disconnected", "6315")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6316, QT_TRANSLATE_NOOP3("CoreStrings", "S0017.Search complete", "6316")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6317, QT_TRANSLATE_NOOP3("CoreStrings", "S0004.Connecting", "6317")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6318, QT_TRANSLATE_NOOP3("CoreStrings", "S0009.Logon complete", "6318")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6319, QT_TRANSLATE_NOOP3("CoreStrings", "S0019.Logon rejected", "6319")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6320, QT_TRANSLATE_NOOP3("CoreStrings", "S0020.Server contacted", "6320")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6321, QT_TRANSLATE_NOOP3("CoreStrings", "S0013.Server said 'Try again'", "6321")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6322, QT_TRANSLATE_NOOP3("CoreStrings", "S0012.Server said 'Go away!'", "6322")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6323, QT_TRANSLATE_NOOP3("CoreStrings", "S0021.Network error", "6323")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6324, QT_TRANSLATE_NOOP3("CoreStrings", "S0022.User's connection rejected", "6324")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6325, QT_TRANSLATE_NOOP3("CoreStrings", "u0002.Chat Request", "6325")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6326, QT_TRANSLATE_NOOP3("CoreStrings", "c0001.Chat session starts", "6326")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6327, QT_TRANSLATE_NOOP3("CoreStrings", "c0002.Chat session ends", "6327")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6328, QT_TRANSLATE_NOOP3("CoreStrings", "c0005.Chat line received", "6328")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6329, QT_TRANSLATE_NOOP3("CoreStrings", "c0006.Chat line sent", "6329")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6330, QT_TRANSLATE_NOOP3("CoreStrings", "c0023.Chat beep", "6330")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6331, QT_TRANSLATE_NOOP3("CoreStrings", "c0024.Chat window parameter changed", "6331")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6332, QT_TRANSLATE_NOOP3("CoreStrings", "F0001.File transfer session starting", "6332")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6333, QT_TRANSLATE_NOOP3("CoreStrings", "F0002.File transfer connecting", "6333")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6334, QT_TRANSLATE_NOOP3("CoreStrings", "F0003.File transfer initial handshake", "6334")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6335, QT_TRANSLATE_NOOP3("CoreStrings", "F0004.Sending file", "6335")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6336, QT_TRANSLATE_NOOP3("CoreStrings", "F0005.Receiving file", "6336")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6337, QT_TRANSLATE_NOOP3("CoreStrings", "F0006.File transfer session finished", "6337")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6338, QT_TRANSLATE_NOOP3("CoreStrings", "F0009.File received", "6338")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6339, QT_TRANSLATE_NOOP3("CoreStrings", "F0010.File sent", "6339")},
    //: event on the Sounds and Helpers pages; keep the code before the full stop
    {6340, QT_TRANSLATE_NOOP3("CoreStrings", "F0011.File transfer failed", "6340")},
    //: alert box text
    {7501, QT_TRANSLATE_NOOP3("CoreStrings", "Memory allocation error", "7501")},
    //: alert box text
    {7502, QT_TRANSLATE_NOOP3("CoreStrings", "Rejected by server\nyou've forgotten your password?",
                              "7502")},
    //: alert box text
    {7504, QT_TRANSLATE_NOOP3("CoreStrings", "Timeout in thread initialization", "7504")},
    //: alert box text
    {7506, QT_TRANSLATE_NOOP3("CoreStrings", "Error in thread finalization", "7506")},
    //: alert box text
    {7507,
     QT_TRANSLATE_NOOP3("CoreStrings", "Internal failure in encrypt() - Bad packet size", "7507")},
    //: options notebook: tab text, full stop, page title
    {8000, QT_TRANSLATE_NOOP3("CoreStrings", "Network.Server/Connection Configuration", "8000")},
    //: options notebook: tab text, full stop, page title
    {8004, QT_TRANSLATE_NOOP3("CoreStrings", "Locale.Code-page translation", "8004")},
    //: alert box text; %s is the system's error text
    {16385, QT_TRANSLATE_NOOP3("CoreStrings", "Error '%s' sending packet", "16385")},
};

static_assert(wellFormedTable(kStrings), "string ids must ascend and match their entries");

}  // namespace

const char* coreString(int id) {
    const TableEntry* entry = platform::findEntry(std::begin(kStrings), std::end(kStrings), id);
    return entry != nullptr ? entry->text.source : nullptr;
}

std::string translatedCoreString(int id) {
    const TableEntry* entry = platform::findEntry(std::begin(kStrings), std::end(kStrings), id);
    return entry != nullptr ? platform::translatedText(kCoreStringsContext, entry->text)
                            : std::string();
}

std::span<const TableEntry> coreStringTable() {
    return kStrings;
}

}  // namespace telvo
