/*
 * Checks ProfileList on a fresh database: the default profiles and config rows made by the first
 * Rebuild, adding up to the limit, deleting, renaming and selecting. After each step it follows
 * both the database's active profile and the list's key profile. Snapshot compares whole tables to
 * prove that a refused call writes nothing. The free functions that show stored names in the
 * current language, number new names and take import names from file titles are tested without a
 * database.
 */
#include "app/keys/ProfileList.h"

#include "app/base/Language.h"
#include "app/keys/NameRules.h"
#include "app/keys/tests/KeysRig.h"

namespace Quillon::KeysTesting {
namespace {

class ProfileListTest : public KeysTest {
protected:
    void AddStored(const std::wstring& name) {
        ProfileInfo p;
        p.name = name;
        m_db.AddProfile(p);
    }
    std::vector<std::wstring> Texts() const { return m_list.GetItemTexts(); }

    ProfileList m_list{m_db};
};

TEST_F(ProfileListTest, NewDatabaseGetsThreeProfilesTheFirstActiveAndTheConfigRows) {
    m_list.SetLanguage(kLanguageEnglish, L"Profile");
    ASSERT_TRUE(m_list.Rebuild());
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"Profile 1", L"Profile 2", L"Profile 3"}));
    const int first = m_list.GetItems()[0].id;
    EXPECT_EQ(m_db.GetActiveProfile(), first);
    EXPECT_EQ(m_list.GetKeyProfile(), first);
    EXPECT_EQ(m_list.GetCurSel(), 0);
    const std::string snapshot = Snapshot();
    // The config section ends the snapshot, so its newline count is the number of t_configdata
    // rows, 11 here.
    const std::string config = snapshot.substr(snapshot.find("t_configdata:"));
    EXPECT_EQ(std::count(config.begin(), config.end(), '\n'), 11);
    // A second rebuild finds them and creates nothing.
    ASSERT_TRUE(m_list.Rebuild());
    EXPECT_EQ(Snapshot(), snapshot);
}

TEST_F(ProfileListTest, WithoutAnActiveProfileTheFirstBecomesActive) {
    AddStored(L"a");
    AddStored(L"b");
    // Neither stored profile is active, so Rebuild makes the first one active and selects it.
    ASSERT_TRUE(m_list.Rebuild());
    EXPECT_EQ(m_list.GetCurSel(), 0);
    EXPECT_EQ(m_db.GetActiveProfile(), m_list.GetItems()[0].id);
}

TEST_F(ProfileListTest, AddFillsTheFirstGapAndStopsAtTwoHundred) {
    m_list.SetLanguage(kLanguageEnglish, L"Profile");
    AddStored(L"Profile 1");
    AddStored(L"Profile 3");
    ASSERT_TRUE(m_list.Rebuild());
    // With Profile 1 and Profile 3 stored, Add picks the free number 2 but appends the profile at
    // the end, index 2, and makes it the key profile.
    ASSERT_EQ(m_list.Add(), ProfileAddOutcome::Added);
    EXPECT_EQ(Texts().back(), L"Profile 2");
    EXPECT_EQ(m_list.GetKeyProfile(), m_list.GetItems().back().id);
    EXPECT_EQ(m_list.GetCurSel(), 2);

    // Fills to 199 profiles so the next Add is the 200th and the one after returns LimitReached
    // with the snapshot unchanged.
    while (m_list.GetItems().size() < 199) {
        ASSERT_EQ(m_list.Add(), ProfileAddOutcome::Added);
    }
    EXPECT_EQ(m_list.Add(), ProfileAddOutcome::Added);
    EXPECT_EQ(Texts().back(), L"Profile 200");
    const std::string full = Snapshot();
    EXPECT_EQ(m_list.Add(), ProfileAddOutcome::LimitReached);
    EXPECT_EQ(m_list.GetItems().size(), 200u);
    EXPECT_EQ(Snapshot(), full);
}

TEST_F(ProfileListTest, DeleteKeepsSelectionAndKeyProfileTogether) {
    ASSERT_TRUE(m_list.Rebuild());
    const std::vector<ProfileItem> before = m_list.GetItems();
    // Deleting the middle item selects the one before it; the first, the new first.
    for (int index : {1, 0}) {
        ASSERT_TRUE(m_list.Select(index));
        const int gone = m_list.GetItems()[static_cast<std::size_t>(index)].id;
        ASSERT_EQ(m_list.DeleteSelected(), ProfileDeleteOutcome::Deleted);
        // The key profile always matches the selected item and is never the deleted one.
        EXPECT_NE(m_list.GetKeyProfile(), gone);
        EXPECT_EQ(m_list.GetItems()[static_cast<std::size_t>(m_list.GetCurSel())].id,
                  m_list.GetKeyProfile());
        std::wstring name;
        EXPECT_FALSE(m_db.GetProfileName(gone, name));
    }
    ASSERT_EQ(m_list.GetItems().size(), 1u);
    EXPECT_EQ(m_list.GetItems()[0].id, before[2].id);
    // The last remaining profile cannot be deleted.
    EXPECT_EQ(m_list.DeleteSelected(), ProfileDeleteOutcome::NotAllowed);
    EXPECT_EQ(m_list.GetItems().size(), 1u);
}

TEST_F(ProfileListTest, RenameRefusesBlockedAndEmptyNamesAndRestoresTheStoredOne) {
    ASSERT_TRUE(m_list.Rebuild());
    ASSERT_TRUE(m_list.Select(1));
    const int id = m_list.GetKeyProfile();
    struct Case {
        std::wstring text;
        ProfileRenameOutcome outcome;
        std::wstring stored;
    };
    // Refusal ignores case and also applies inside longer text, as xSBx and Sbx show, while S b
    // with a space is accepted. Each refusal puts the stored Work back in the list.
    const Case cases[] = {
        {L"Work", ProfileRenameOutcome::Renamed, L"Work"},
        {L"xSBx", ProfileRenameOutcome::Refused, L"Work"},
        {L"GcD", ProfileRenameOutcome::Refused, L"Work"},
        {L"我的中国", ProfileRenameOutcome::Refused, L"Work"},
        {L"", ProfileRenameOutcome::Refused, L"Work"},
        {L"Sbx", ProfileRenameOutcome::Refused, L"Work"},
        {L"S b", ProfileRenameOutcome::Renamed, L"S b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(m_list.RenameSelected(c.text), c.outcome);
        std::wstring stored;
        ASSERT_TRUE(m_db.GetProfileName(id, stored));
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(m_list.GetItems()[1].text, c.stored);
    }
}

TEST_F(ProfileListTest, SelectMakesTheProfileActiveAndNoSelectionDisablesTheView) {
    ASSERT_TRUE(m_list.Rebuild());
    ASSERT_TRUE(m_list.Select(2));
    EXPECT_EQ(m_db.GetActiveProfile(), m_list.GetItems()[2].id);
    EXPECT_EQ(m_list.GetKeyProfile(), m_list.GetItems()[2].id);
    // Select(-1) fails and leaves the active profile where it was.
    EXPECT_FALSE(m_list.Select(-1));
    EXPECT_EQ(m_db.GetActiveProfile(), m_list.GetItems()[2].id);
}

TEST(ProfileNameTest, StoredDefaultNamesShowInTheCurrentLanguage) {
    const std::wstring zh = L"配置方案";
    struct Case {
        const wchar_t* stored;
        int language;
        std::wstring shown;
    };
    // Any known language's default word is replaced by the current one, even without a number, as
    // Profiles in Chinese shows. Matching is case-sensitive, so profile 2 stays, and the unlisted
    // code 1031 leaves the stored name.
    const Case cases[] = {
        {L"Perfil 4", kLanguageEnglish, L"Profile 4"},
        {L"Perfil 4", kLanguageChinese, zh + L" 4"},
        {L"Perfil 4", kLanguagePortugueseBrazil, L"Perfil 4"},
        {L"Profiles", kLanguageChinese, zh + L"s"},
        {L"Profile 2", kLanguageEnglish, L"Profile 2"},
        {L"配置方案 2", kLanguagePortugueseBrazil, L"Perfil 2"},
        {L"profile 2", kLanguageChinese, L"profile 2"},
        {L"Perfil 4", 1031, L"Perfil 4"},
    };
    // Gives the word the list would pass for each language, with Profile for any other code.
    const auto word = [&](int language) -> std::wstring {
        return language == kLanguageChinese            ? zh
               : language == kLanguagePortugueseBrazil ? L"Perfil"
                                                       : L"Profile";
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProfileDisplayName(c.stored, c.language, word(c.language)), c.shown)
            << testing::PrintToString(std::wstring(c.stored)) << " in " << c.language;
    }
}

TEST(ProfileNameTest, UniqueNamesAndImportNames) {
    EXPECT_EQ(MakeUniqueName(L"P", {}), L"P 1");
    // The lowest unused number is taken; the lowercase p 2 does not count as taken, so P 2 is
    // free.
    EXPECT_EQ(MakeUniqueName(L"P", {L"P 1", L"p 2", L"P 3"}), L"P 2");
    std::vector<std::wstring> all;
    for (int n = 1; n <= 1000; ++n) {
        all.push_back(L"P " + std::to_wstring(n));
    }
    // With P 1 to P 1000 all taken, the result is still P 1000.
    EXPECT_EQ(MakeUniqueName(L"P", all), L"P 1000");
    // The title is cut at its first dot, so a.b.xml gives a and .xml gives an empty name.
    EXPECT_EQ(ImportNameFromTitle(L"Gaming.old.xml"), L"Gaming");
    EXPECT_EQ(ImportNameFromTitle(L"a.b.xml"), L"a");
    EXPECT_EQ(ImportNameFromTitle(L"plain"), L"plain");
    EXPECT_EQ(ImportNameFromTitle(L".xml"), L"");
}

} // namespace
} // namespace Quillon::KeysTesting
