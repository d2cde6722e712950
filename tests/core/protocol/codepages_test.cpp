// Texts between two sessions through the server: what the sender's code page
// makes of a text, and exactly what the receiver shows with its settings.
#include "common/lockedlist.h"
#include "platform/iconvtext.h"
#include "protocolfixture.h"
#include "telvo/codepage.h"
#include "telvo/message.h"
#include "tests/support/localescope.h"

namespace telvo::test {
namespace {

constexpr uint32_t kAlice = 1001;
constexpr uint32_t kBob = 1002;
constexpr int kNone = -1;  // no code page of the contact's own

struct Case {
    int senderCodepage;  // what Alice's client writes for Bob
    const char* text;
    int receiverAccount;  // Bob's "cpg:Windows"
    int receiverContact;  // Bob's choice for Alice, kNone for detection
    const char* shown;    // exactly what Bob sees; null: the text itself
};

// Everyday sentences; detection needs a sentence, a word or two needs a choice.
const Case kCases[] = {
    {1251, "Привет, Алиса! Как прошли выходные? Мы ездили на дачу.", 1252, kNone, nullptr},
    {878, "Привет, Алиса! Как прошли выходные? Мы ездили на дачу.", 1252, kNone, nullptr},
    {1251, "Привет, Алиса", 1251, kNone, nullptr},
    {1251, "да", 1252, kNone, "äà"},
    {1251, "да", 1252, 1251, nullptr},
    {1250, "Dobrý den, zítra přijedu vlakem kolem páté hodiny.", 1250, kNone, nullptr},
    {1250, "Dobrý den, zítra přijedu vlakem kolem páté hodiny.", 1252, 1250, nullptr},
    {1252, "Grüße aus München! Morgen fahren wir früh los.", 1252, kNone, nullptr},
    {1252, "Grüße aus München! Morgen fahren wir früh los.", 1251, 1252, nullptr},
    {1253, "Καλημέρα, θα έρθεις αύριο στο σπίτι μας;", 1252, 1253, nullptr},
    {1254, "Günaydın, yarın akşam yemeğe gelir misin?", 1252, 1254, nullptr},
    {1255, "שלום, מה שלומך היום? נתראה מחר בערב.", 1252, 1255, nullptr},
    {1256, "مرحبا، كيف حالك اليوم؟ أراك غدا في المساء.", 1252, 1256, nullptr},
    {1257, "Labas rytas, ar rytoj atvažiuosi į svečius?", 1252, 1257, nullptr},
    {943, "こんにちは、明日の会議は午後三時からです。", 1252, kNone, nullptr},
    {1386, "你好，明天下午我们一起去公园散步吧。", 1252, 1386, nullptr},
    {950, "你好，明天下午我們一起去公園散步吧。", 1252, 950, nullptr},
    {949, "안녕하세요, 내일 오후에 같이 산책할까요?", 1252, 949, nullptr},
    {1208, "Ärger привет, ελληνικά and 日本語 in one line", 1252, kNone, nullptr},
    {1208, "Ärger привет", 1251, kNone, nullptr},
};

class CodepagesTest : public ProtocolTest {
  protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        startServer();
        m_alice = &open(kAlice, "demo1", {kBob});
        m_bob = &open(kBob, "demo2", {kAlice});
        ASSERT_TRUE(logOn(*m_alice));
        ASSERT_TRUE(logOn(*m_bob));
        ASSERT_TRUE(waitUntil([&] { return contact(*m_alice, kBob)->mode.load() != -1; }));
    }
    // The last message Bob has from Alice, after one more arrived.
    ICQMessage* nextArrival() {
        int before = m_arrived;
        if (!waitUntil([&] { return m_bob->received(UM_USERMSG) > before; }, m_bob->window.get()))
            return nullptr;
        m_arrived = m_bob->received(UM_USERMSG);
        LockedList* queue = userQueue(contact(*m_bob, kAlice));
        if (queue == nullptr)
            return nullptr;
        ListWalk walk(queue);
        void* last = nullptr;
        for (void* at = listFirst(queue); at != nullptr; at = listNext(queue, at)) last = at;
        return static_cast<ICQMessage*>(last);
    }
    Client* m_alice = nullptr;
    Client* m_bob = nullptr;
    int m_arrived = 0;
};

TEST_F(CodepagesTest, EachCodePageArrivesAsTheReceiverShowsIt) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.senderCodepage) + " " + c.text + " to " +
                     std::to_string(c.receiverAccount) + "/" + std::to_string(c.receiverContact));
        ASSERT_EQ(ICQSetUserCodepage(m_alice->session, kBob, c.senderCodepage), 1);
        m_bob->session->remoteCodepage.store(static_cast<uint32_t>(c.receiverAccount));
        // also forgets what detection saw of Alice so far
        ASSERT_EQ(ICQSetUserCodepage(m_bob->session, kAlice, c.receiverContact), 1);
        ASSERT_EQ(ICQMsgServer(m_alice->session, 0, kBob, MSG_TEXT, c.text, nullptr), 1);
        ICQMessage* message = nextArrival();
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(std::string(message->text), c.shown ? c.shown : c.text);
        // the bytes as they came, and reading them again in the sender's code page
        std::string sent =
            codepage::translate(c.text, 1208, c.senderCodepage, codepage::Separators::TranslateAll);
        EXPECT_EQ(messageOriginal(message), sent);
        EXPECT_EQ(codepage::decodeAs(messageOriginal(message), c.senderCodepage,
                                     codepage::Separators::TranslateAll),
                  c.text);
    }
}

// Each side with the defaults of its own language: a sentence arrives whole,
// or a word or two does after one choice of the sender's code page.
TEST_F(CodepagesTest, ClientsInDifferentLanguagesReadEachOtherWithTheDefaultsOrOneChoice) {
    const struct {
        const char* senderLanguage;
        const char* receiverLanguage;
        const char* text;
        int choice;  // what the receiver chooses for the sender, 0 when none is needed
    } cases[] = {
        {"ru_RU.UTF-8", "en_GB.UTF-8", "Привет! Приезжай к нам в субботу на дачу.", 0},
        {"ru_RU.UTF-8", "en_GB.UTF-8", "привет Алиса", 0},
        {"ru_RU.UTF-8", "en_GB.UTF-8", "Да, хорошо", 1251},
        {"cs_CZ.UTF-8", "de_DE.UTF-8", "Dobrý den, zítra přijedu vlakem kolem páté hodiny.", 1250},
        {"de_DE.UTF-8", "ru_RU.UTF-8", "Grüße aus München! Morgen fahren wir früh los.", 1252},
        {"el_GR.UTF-8", "en_GB.UTF-8", "Καλημέρα, θα έρθεις αύριο στο σπίτι μας;", 0},
        {"ja_JP.UTF-8", "en_GB.UTF-8", "こんにちは、明日の会議は午後三時からです。", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.senderLanguage) + " to " + c.receiverLanguage + ": " + c.text);
        {
            support::LocaleScope sender(c.senderLanguage);
            codepage::loadCodepageSettings(m_alice->session);
        }
        {
            support::LocaleScope receiver(c.receiverLanguage);
            codepage::loadCodepageSettings(m_bob->session);
        }
        ASSERT_EQ(ICQSetUserCodepage(m_alice->session, kBob, -1), 1);
        ASSERT_EQ(ICQSetUserCodepage(m_bob->session, kAlice, -1), 1);
        ASSERT_EQ(ICQMsgServer(m_alice->session, 0, kBob, MSG_TEXT, c.text, nullptr), 1);
        ICQMessage* message = nextArrival();
        ASSERT_NE(message, nullptr);
        if (c.choice == 0) {
            EXPECT_STREQ(message->text, c.text);
            continue;
        }
        EXPECT_STRNE(message->text, c.text) << "a guess the detector is not trusted with";
        // one choice: what came reads right, and so does what comes next
        ASSERT_EQ(ICQSetUserCodepage(m_bob->session, kAlice, c.choice), 1);
        EXPECT_EQ(codepage::decodeAs(messageOriginal(message), c.choice,
                                     codepage::Separators::TranslateAll),
                  c.text);
        ASSERT_EQ(ICQMsgServer(m_alice->session, 0, kBob, MSG_TEXT, c.text, nullptr), 1);
        message = nextArrival();
        ASSERT_NE(message, nullptr);
        EXPECT_STREQ(message->text, c.text);
    }
}

TEST_F(CodepagesTest, ThreeDetectedMessagesMakeTheContactsCodePageForTheAnswersToo) {
    ASSERT_EQ(ICQSetUserCodepage(m_alice->session, kBob, 1251), 1);
    m_bob->session->remoteCodepage.store(1252);
    for (const char* text :
         {"Привет! Ты уже дома или ещё на работе?", "Я купила хлеб и молоко, приходи скорее.",
          "Завтра увидимся у бабушки в деревне."}) {
        ASSERT_EQ(ICQMsgServer(m_alice->session, 0, kBob, MSG_TEXT, text, nullptr), 1);
        ICQMessage* message = nextArrival();
        ASSERT_NE(message, nullptr);
        EXPECT_STREQ(message->text, text);
    }
    int own = 0;
    EXPECT_EQ(ICQQueryUserCodepage(m_bob->session, kAlice, &own), 1251);
    EXPECT_EQ(own, 1);
    // the answer goes back in it, and Alice reads it
    ASSERT_EQ(ICQMsgServer(m_bob->session, 0, kAlice, MSG_TEXT, "Уже дома, жду.", nullptr), 1);
    ASSERT_TRUE(
        waitUntil([&] { return m_alice->received(UM_USERMSG) == 1; }, m_alice->window.get()));
    auto* answer = static_cast<ICQMessage*>(listFirst(userQueue(contact(*m_alice, kBob))));
    ASSERT_NE(answer, nullptr);
    EXPECT_STREQ(answer->text, "Уже дома, жду.");
}

TEST_F(CodepagesTest, ATextTheCodePageCannotCarryIsRefusedNotSentAsSpaces) {
    ASSERT_EQ(ICQSetUserCodepage(m_alice->session, kBob, 1252), 1);
    int warnings = m_alice->received(UM_WARNING);
    EXPECT_EQ(ICQMsgServer(m_alice->session, 0, kBob, MSG_TEXT, "Ärger привет", nullptr), 0);
    EXPECT_TRUE(waitUntil([&] { return m_alice->received(UM_WARNING) == warnings + 1; },
                          m_alice->window.get()));
    // chosen for this one message: it goes, and arrives whole
    EXPECT_EQ(ICQMsgServerIn(m_alice->session, 0, kBob, MSG_TEXT, "Ärger привет", nullptr, 1208),
              1);
    ICQMessage* message = nextArrival();
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message->text, "Ärger привет");
    EXPECT_EQ(message->codepage, 1208u);
}

TEST_F(CodepagesTest, FieldsJoinedBySeparatorsAreDecodedOneByOne) {
    ASSERT_EQ(ICQSetUserCodepage(m_alice->session, kBob, 1251), 1);
    m_bob->session->remoteCodepage.store(1251);
    ASSERT_EQ(ICQMsgServer(m_alice->session, 0, kBob, MSG_URL, "Смотри, фото с дачи",
                           "http://example.org/dacha"),
              1);
    ICQMessage* message = nextArrival();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(std::string(message->text), "Смотри, фото с дачи\xFEhttp://example.org/dacha");
}

}  // namespace
}  // namespace telvo::test
