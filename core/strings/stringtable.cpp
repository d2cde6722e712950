// The core library's string table: every text the core and the interface
// libraries load by id from it (ICQLoadMsg). Ids are sorted for lookup.
#include <algorithm>
#include <iterator>

#include "telvo/strings.h"

namespace telvo {

namespace {

struct CoreString {
    int id;
    const char* text;
};

constexpr CoreString kStrings[] = {
    // alerts
    {1, "Not connected to ICQ Network"},
    {2, "Can't load contact list"},
    {3, "Can't deliver direct message, try thru server"},
    {4, "Invalid search"},
    {5, "Graphic interface was busy, can't update info"},
    {6, "Can't find contact list file, created a new one"},
    {7, "User's information saved on server"},
    {8, "Can't update user's information on server"},
    {9, "Authorization mode changed on server"},
    {10, "Can't change authorization mode on server"},
    {11, "Can't find server's name, using default"},
    {12, "Timeout in chat session initialization"},
    {13, "Can't load DCPLUS.DLL, translation disabled"},
    {14, "Message too long to send thru server"},
    {50, "Telvo Main settings for %s (ICQ# %d)"},
    // message window labels
    {107, "Read Next"},
    {108, "Close"},
    {109, "Add to list"},
    {110, "Refuse"},
    {111, "Authorize"},
    {112, "Send thru server"},
    {113, "Send"},
    {114, "Reply"},
    {115, "Create object"},
    {116, "Open"},
    {117, "Authorize me"},
    {128, "Accept"},
    {129, "Reject"},
    {131, "Select file"},
    {373, "Nick:"},
    {374, "ICQ#"},
    {375, "E-Mail:"},
    {376, "Date:"},
    {377, "Time:"},
    {378, "Name:"},
    // About box
    {900, "Telvo"},
    {901, "An instant messenger for the ICQ network"},
    // status names (1000 + icon)
    {1005, "Online"},
    {1006, "Away"},
    {1007, "Offline"},
    {1012, "Busy"},
    {1013, "Free for Chat"},
    {1014, "Invisible"},
    {1040, "N/A"},
    {1042, "DND"},
    // chat
    {1200, "User disconnected"},
    {1201, "%s enters the chat"},
    {1202, "Warning: Bad handshake received from %s"},
    {1203, "Warning: Error receiving handshake from %s"},
    {1204, "Select background"},
    {1205, "Select foreground"},
    // status while connecting
    {3003, "Connecting"},
    // message titles (6000 + title index)
    {6000, "Reply to %s"},
    {6001, "Chat Request to %s"},
    {6002, "Message to %s"},
    {6003, "Message from %s"},
    {6004, "URL from %s"},
    {6005, "Send URL to %s"},
    {6006, "Chat Request from %s"},
    {6007, "Authorization Request from %s"},
    {6008, "Authorization Refused from %s"},
    {6009, "You were added from %s"},
    {6010, "You was authorized from %s"},
    {6011, "WWPager Message"},
    {6012, "E-Mail Express"},
    {6013, "File from %s"},
    {6014, "File to %s"},
    {6015, "Auto-accepted file from %s"},
    // message window texts and dialogs
    {6032, "You were added!"},
    {6033, "To"},
    {6034, "From"},
    {6035, "Action"},
    {6036, "Response Action"},
    {6037, "Authorization ok!"},
    {6038, "unknowm message from %s (%04x)"},
    {6039, "IP:"},
    {6049, "Subject:"},
    {6050, "Real name:"},
    {6051, "N/A"},
    {6052, "bytes"},
    {6053, "Select file to send"},
    {6054, " (Urgent)"},
    {6055, "File %d/%d"},
    {6115, "Delete user %d"},
    {6116, "Remove user %s from contact list?"},
    {6117, "New release detected.Please, verify your configuration"},
    {6118, ":\\os2\\install\\control.pm"},
    // code pages of the Locale page
    {6200, "0.No codepage translation"},
    {6201, "437.US-Ascii"},
    {6202, "1004.ISO 8859-1 (Latin1)"},
    {6203, "1250.ISO 8859-2 (Latin2/PN)"},
    {6204, "915.ISO 8859-5 (Cyrillic)"},
    {6205, "866.Russia (866)"},
    {6206, "855.Cyrillic (855)"},
    {6207, "1251.Cyrillic Windows (1251)"},
    {6208, "878.Russia - Internet (KOI8)"},
    {6209, "1283.Apple Cyrillic"},
    {6210, "1025.Cyrillic - EBCDIC"},
    {6211, "1252.Western (1252)"},
    {6212, "1253.Greek (1253)"},
    {6213, "1254.Turkish (1254)"},
    {6214, "1255.Hebrew (1255)"},
    {6215, "1256.Arabic (1256)"},
    {6216, "1257.Baltic (1257)"},
    {6217, "943.Japanese (Shift-JIS)"},
    {6218, "1386.Chinese Simplified (GBK)"},
    {6219, "950.Chinese Traditional (Big5)"},
    {6220, "949.Korean (EUC-KR)"},
    {6221, "1208.Unicode (UTF-8)"},
    // code-page texts of the message window, the Locale page and telvo-ctl
    {6225, "Code page:"},
    {6226, "Account default (%s)"},
    {6227, "cannot be sent in %s: %s"},
    {6228, "These characters cannot be sent in %s: %s"},
    {6229, "Send in:"},
    {6230, "Code page of contact..."},
    {6231, "Chosen in the profile"},
    {6232, "From your language (%s)"},
    {6233, "From your country (%s)"},
    {6234, "Western: no rule for your language (%s)"},
    {6235, "Some characters cannot be sent in this code page"},
    {6236, "Read as"},
    // default fonts
    {6250, "8.Helv"},
    {6251, "8.Courier"},
    {6252, "8.Helv"},
    {6253, "8.Helv"},
    {6254, "8.Courier"},
    {6255, "8.Helv"},
    // file transfer states (6270 + state)
    {6270, "Initializing"},
    {6271, "Connecting"},
    {6272, "Handshake"},
    {6273, "Sending"},
    {6274, "Receiving"},
    {6277, "Timeout"},
    {6278, "Received"},
    {6279, "Sent"},
    {6280, "Failed"},
    {6281, "Skiped"},
    {6282, "Waiting"},
    {6283, "Terminated"},
    {6284, "0 Files"},
    {6285, "Waiting"},
    // event names
    {6300, "S0010.System startup"},
    {6301, "S0001.System online"},
    {6302, "S0002.System offline"},
    {6303, "U0001.User online"},
    {6304, "U0002.User offline"},
    {6305, "s0001.System message"},
    {6306, "s0004.System URL"},
    {6307, "s0013.Web pager"},
    {6308, "u0001.User message"},
    {6309, "u0004.User URL"},
    {6310, "u9999.User urgent message"},
    {6311, "s0006.Authorization request"},
    {6312, "S0003.System Status change"},
    {6313, "U0003.User Status change"},
    {6314, "U0007.User connected"},
    {6315, "U0008.User disconnected"},
    {6316, "S0017.Search complete"},
    {6317, "S0004.Connecting"},
    {6318, "S0009.Logon complete"},
    {6319, "S0019.Logon rejected"},
    {6320, "S0020.Server contacted"},
    {6321, "S0013.Server said 'Try again'"},
    {6322, "S0012.Server said 'Go away!'"},
    {6323, "S0021.Network error"},
    {6324, "S0022.User's connection rejected"},
    {6325, "u0002.Chat Request"},
    {6326, "c0001.Chat session starts"},
    {6327, "c0002.Chat session ends"},
    {6328, "c0005.Chat line received"},
    {6329, "c0006.Chat line sent"},
    {6330, "c0023.Chat beep"},
    {6331, "c0024.Chat window parameter changed"},
    {6332, "F0001.File transfer session starting"},
    {6333, "F0002.File transfer connecting"},
    {6334, "F0003.File transfer initial handshake"},
    {6335, "F0004.Sending file"},
    {6336, "F0005.Receiving file"},
    {6337, "F0006.File transfer session finished"},
    {6338, "F0009.File received"},
    {6339, "F0010.File sent"},
    {6340, "F0011.File transfer failed"},
    // errors
    {7501, "Memory allocation error"},
    {7502, "Rejected by server\nyou've forgotten your password?"},
    {7504, "Timeout in thread initialization"},
    {7506, "Error in thread finalization"},
    {7507, "Internal failure in encript() - Bad packet size"},
    // core option pages
    {8000, "Network.Server/Connection Configuration"},
    {8004, "Locale.Code-page translation"},
    // socket errors
    {16385, "Error '%s' sending packet"},
};

constexpr bool sortedById() {
    for (size_t i = 1; i < std::size(kStrings); ++i)
        if (kStrings[i - 1].id >= kStrings[i].id)
            return false;
    return true;
}
static_assert(sortedById(), "string ids must be ascending and unique");

}  // namespace

const char* coreString(int id) {
    const auto* end = std::end(kStrings);
    const auto* it = std::lower_bound(std::begin(kStrings), end, id,
                                      [](const CoreString& s, int key) { return s.id < key; });
    return it != end && it->id == id ? it->text : nullptr;
}

}  // namespace telvo
