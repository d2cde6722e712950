/*
 * Checks the per-user database entries, the texts packed into a user record and the country list
 * that feeds a dialog field. Entries live in the profile under "db." plus the UIN, and the dialog
 * helpers move them between that store and headless controls. A country passes from a text file
 * through the parser into a sorted list, and the choice is saved as two entries, a code and a
 * name. The country tests write their own file first, except the one for the default list.
 */
#include <fstream>

#include "platform/headlesscontrols.h"
#include "tools/countrylist.h"
#include "tools/kitfixture.h"

namespace {

constexpr TelvoWindow kNotebook = 0x8200;
constexpr int kCountryList = 300;

using UserDatabase = KitFixture;

TEST_F(UserDatabase, EntriesLiveInDbApplications) {
    auto user = makeUser(&m_session, 777, std::string("nick\0", 5));
    char buffer[8];
    EXPECT_STREQ(ICQSaveUserDB(&m_session, user.get(), "City", "Lisbon"), "Lisbon");
    EXPECT_EQ(get("db.777", "City"), "Lisbon");
    EXPECT_STREQ(ICQLoadUserDB(&m_session, user.get(), "City", sizeof buffer, buffer), "Lisbon");
    EXPECT_STREQ(ICQLoadUserDB(nullptr, user.get(), "City", 4, buffer),
                 "Lis");  // the user's session

    ICQSaveUserDB(&m_session, nullptr, "About", "me");  // own user
    EXPECT_EQ(get("db.12345", "About"), "me");

    // Saving an empty text deletes the entry and returns null, unlike ICQSaveString, which keeps
    // an empty value.
    EXPECT_EQ(ICQSaveUserDB(&m_session, user.get(), "City", ""), nullptr);
    EXPECT_FALSE(get("db.777", "City"));
    // The old content shows that loading an absent entry really writes an empty string to the
    // buffer.
    std::strcpy(buffer, "junk");
    EXPECT_STREQ(ICQLoadUserDB(&m_session, user.get(), "City", sizeof buffer, buffer), "");
    EXPECT_EQ(ICQSaveUserDB(&m_session, user.get(), "Zip", nullptr), nullptr);
}

TEST_F(UserDatabase, TextBlockWalkStaysInsideTheBlock) {
    // The block holds zero-terminated texts in a fixed order: nick, email, first name, last name,
    // sound. Its length, 30, is 5 + 5 + 6 + 5 + 9 and counts the five zeros.
    auto full = makeUser(&m_session, 1, std::string("nick\0mail\0First\0Last\0ring.wav\0", 30));
    EXPECT_STREQ(ICQQueryUserNick(full.get()), "nick");
    EXPECT_STREQ(ICQQueryUserEmail(full.get()), "mail");
    EXPECT_STREQ(ICQQueryUserFirstName(full.get()), "First");
    EXPECT_STREQ(ICQQueryUserLastName(full.get()), "Last");
    EXPECT_STREQ(ICQQueryUserSound(full.get()), "ring.wav");

    auto nickOnly = makeUser(&m_session, 2, std::string("nick\0", 5));
    EXPECT_STREQ(ICQQueryUserEmail(nickOnly.get()), "");
    EXPECT_STREQ(ICQQueryUserSound(nickOnly.get()), "");

    // Here the block ends after four characters without a zero, so the nick counts as missing and
    // is not read beyond the block.
    auto unterminated = makeUser(&m_session, 3, "nick");
    EXPECT_STREQ(ICQQueryUserNick(unterminated.get()), "");
    EXPECT_STREQ(ICQQueryUserNick(nullptr), "");

    std::strcpy(m_session.nick, "Me");
    EXPECT_STREQ(ICQQueryNick(&m_session, nullptr), "Me");
    EXPECT_STREQ(ICQQueryNick(&m_session, full.get()), "nick");
}

TEST(CountryListParser, FieldsQuotesAndHeader) {
    auto parse = [](const std::string& text) { return telvo::kit::parseCountryList(text); };
    EXPECT_TRUE(parse("\"Brazil\" \"55\"\n").empty());  // before the header
    EXPECT_TRUE(parse("[country]").empty());
    // The header matches in any letter case and may have text after it. A code is read up to its
    // first non-digit, so "55!x" is 55, while "abc" and "0" give no usable code and drop the line.
    // Lines without two quoted fields are dropped too, as is the name containing a tab; a tab
    // between the fields is fine.
    auto list = parse(
        "junk\n[COUNTRY] anything\n\"Brazil\" \"55!x\"\r\n\"Nowhere\" \"abc\"\n"
        "\"Zero\" \"0\"\nno quotes\n\"OnlyName\"\n\"Tab\tbed\" \"7\"\n"
        "\"Korea, South\"\t\"82\"\n\"Open\nCarried\" \"44\"");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "Brazil");
    EXPECT_EQ(list[0].code, 55);
    EXPECT_EQ(list[1].name, "Korea, South");
    EXPECT_EQ(list[1].code, 82);
    // the odd quote of the "Open line carries into the next line
    EXPECT_EQ(list[2].name, "Carried");
    EXPECT_EQ(list[2].code, 44);
}

// Gives the country tests one list control and dialog data without a user, so entries go to the
// session's own UIN unless a test sets one.
class CountryField : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        m_data.session = &m_session;
        m_controls.addControl(kCountryList);
    }
    void writeList(const std::string& text) {
        std::ofstream(file("countries.ini")) << text;
        // CtryFile is what directs the loader to this file.
        put("MAIN", "CtryFile", file("countries.ini"));
    }
    std::string selectedText() {
        int selected = m_controls.selectedItem(kCountryList);
        return selected < 0 ? "<none>" : m_controls.itemText(kCountryList, selected);
    }
    ICQDialogData m_data{};
    telvo::platform::HeadlessControls m_controls{kNotebook};
};

// The lines are deliberately out of alphabetical order, so sorted order and file order can be told
// apart.
const char kSmallList[] =
    "[country]\n\"Germany\" \"49\"\n\"Brazil\" \"55!x\"\n\"Austria\" \"43\"\n\"Chile\" \"56\"\n";

TEST_F(CountryField, ListIsSortedWithCodesAndSelectsByCode) {
    writeList(kSmallList);
    EXPECT_EQ(ICQLoadCtryList(&m_session, 55, kNotebook, kCountryList), 1);
    ASSERT_EQ(m_controls.itemCount(kCountryList), 4);
    EXPECT_EQ(m_controls.itemText(kCountryList, 0), "Austria");
    EXPECT_EQ(m_controls.itemValue(kCountryList, 0), 43);
    EXPECT_EQ(m_controls.itemText(kCountryList, 3), "Germany");
    EXPECT_EQ(selectedText(), "Brazil");

    // a code no line carries selects the item inserted last; a reload replaces the items
    EXPECT_EQ(ICQLoadCtryList(&m_session, 999, kNotebook, kCountryList), 1);
    EXPECT_EQ(m_controls.itemCount(kCountryList), 4);
    // "Last" refers to the file's order: Chile is its fourth line but sits in row 2 of the sorted
    // list, above Germany.
    EXPECT_EQ(selectedText(), "Chile");
    // Code 0 means no country and leaves the list without a selection, unlike an unknown code.
    EXPECT_EQ(ICQLoadCtryList(&m_session, 0, kNotebook, kCountryList), 1);
    EXPECT_EQ(selectedText(), "<none>");
    EXPECT_EQ(ICQLoadCtryList(&m_session, 55, 0, 0), 1);  // parse only
}

TEST_F(CountryField, FileWithoutHeaderOrMissingFile) {
    // A readable file without the header counts as loaded but yields no items; a missing file
    // gives 0.
    writeList("\"Brazil\" \"55\"\n");
    EXPECT_EQ(ICQLoadCtryList(&m_session, 55, kNotebook, kCountryList), 1);
    EXPECT_EQ(m_controls.itemCount(kCountryList), 0);
    put("MAIN", "CtryFile", file("missing.ini"));
    EXPECT_EQ(ICQLoadCtryList(&m_session, 55, kNotebook, kCountryList), 0);

    put("12345", "x", "");
    EXPECT_EQ(ICQDlgLoadUserCountry(&m_data, kNotebook, kCountryList, "Country"), 0);
    // When the list cannot be loaded, the control is disabled so that nothing can be chosen from
    // it.
    EXPECT_FALSE(m_controls.enabled(kCountryList));
}

TEST_F(CountryField, ShippedListIsTheDefault) {
    EXPECT_EQ(ICQLoadCtryList(&m_session, 55, kNotebook, kCountryList), 1);
    EXPECT_GT(m_controls.itemCount(kCountryList), 100);
    EXPECT_EQ(selectedText(), "Brazil");
}

TEST_F(CountryField, StoredNameWinsOverCode) {
    writeList(kSmallList);
    put("db.12345", "Country", "49");
    ICQDlgLoadUserCountry(&m_data, kNotebook, kCountryList, "Country");
    EXPECT_TRUE(m_controls.enabled(kCountryList));
    EXPECT_EQ(selectedText(), "Germany");

    // The code still says Germany, yet "bra" selects Brazil: the name is tried as well and needs
    // neither its full length nor the right letter case.
    put("db.12345", "Country.name", "bra");
    ICQDlgLoadUserCountry(&m_data, kNotebook, kCountryList, "Country");
    EXPECT_EQ(selectedText(), "Brazil");

    put("db.12345", "Country.name", "Atlantis");  // matches nothing: the code's choice stays
    ICQDlgLoadUserCountry(&m_data, kNotebook, kCountryList, "Country");
    EXPECT_EQ(selectedText(), "Germany");
}

TEST_F(CountryField, SaveStoresCodeAndNameOrRemovesCode) {
    writeList(std::string("[country]\n\"") + std::string(40, 'L') +
              "\" \"7\"\n\"Brazil\" \"55\"\n");
    auto user = makeUser(&m_session, 4321, std::string("n\0", 2));
    // With a user set, the entries go to db.4321 instead of the session's own db.12345.
    m_data.user = user.get();
    ICQLoadCtryList(&m_session, 7, kNotebook, kCountryList);
    EXPECT_EQ(ICQDlgSaveUserCountry(&m_data, kNotebook, kCountryList, "Country"), 7);
    EXPECT_EQ(get("db.4321", "Country"), "7");
    // The 40-character name is stored cut to 29 characters.
    EXPECT_EQ(get("db.4321", "Country.name"), std::string(29, 'L'));

    // Index -1 clears the selection. Saving then removes the code but leaves the stored name as it
    // was.
    m_controls.selectItem(kCountryList, -1);
    EXPECT_EQ(ICQDlgSaveUserCountry(&m_data, kNotebook, kCountryList, "Country"), 0);
    EXPECT_FALSE(get("db.4321", "Country"));
    EXPECT_EQ(get("db.4321", "Country.name"), std::string(29, 'L'));
}

TEST_F(CountryField, DialogTextEntries) {
    m_controls.addControl(40, "old");
    ICQSaveUserDB(&m_session, nullptr, "Phone", "555-1234");
    // Five bytes hold four characters and the zero, which limits both directions: "555-1234" is
    // shown as "555-".
    char buffer[5];
    ICQDlgLoadUserDB(&m_data, kNotebook, 40, "Phone", sizeof buffer, buffer);
    EXPECT_EQ(m_controls.text(40), "555-");
    ICQDlgLoadUserDB(&m_data, kNotebook, 40, "Fax", sizeof buffer, buffer);
    EXPECT_EQ(m_controls.text(40), "");  // absent: empty

    m_controls.setText(40, "123456");
    EXPECT_STREQ(ICQDlgSaveUserDB(&m_data, kNotebook, 40, "Fax", sizeof buffer, buffer), "1234");
    // The shortened text is what gets stored, not the full content of the control.
    EXPECT_EQ(get("db.12345", "Fax"), "1234");
    // An emptied control deletes the entry, just as saving an empty text directly does.
    m_controls.setText(40, "");
    EXPECT_EQ(ICQDlgSaveUserDB(&m_data, kNotebook, 40, "Fax", sizeof buffer, buffer), nullptr);
    EXPECT_FALSE(get("db.12345", "Fax"));
}

}  // namespace
