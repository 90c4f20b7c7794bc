// Looking texts up in the active language, the fallbacks, and the language the system asks for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "i18n/translate.h"
#include "support/scoped_env.h"

namespace kestrel {
namespace {

// Each test gets the full tables registered and French switched back off afterwards, because the
// language chosen with SetLanguage outlives the test object and would otherwise leak into the next
// test.
class TranslateTest : public ::testing::Test {
 protected:
  // Runs before every test; as the registration test below shows, registering a key again keeps
  // the newest text, so repeating the registration restores the same tables.
  void SetUp() override { RegisterAllTranslations(); }
  void TearDown() override { SetLanguage("en"); }
};

// Each row is one lookup: the active language's text comes first, then the other language's text,
// and last the key itself, unchanged.
TEST_F(TranslateTest, EachLanguageFallsBackToTheOtherAndThenToTheKey) {
  struct Case {
    const char* language;
    const char* key;
    const char* shown;
  } cases[] = {
      {"fr", "Nothing playing", "Aucune lecture en cours"},
      {"en", "Nothing playing", "Nothing playing"},
      // no French text: the English one
      {"fr", "Loading episodes", "Loading episodes"},
      {"fr", "Preparing download...", "Preparing download..."},
      // in neither table: the key itself, in both languages
      {"fr", "A text no table holds", "A text no table holds"},
      {"en", "Another text no table holds: %d", "Another text no table holds: %d"},
      {"fr", "", ""},
      // any code other than exactly "fr" is English
      {"de", "Nothing playing", "Nothing playing"},
      {"FR", "Nothing playing", "Nothing playing"},
      {"fr_FR", "Nothing playing", "Nothing playing"},
      // symbolic keys
      {"en", "KEY_MOD_SHIFT", "Shift"},
      {"fr", "KEY_MOD_SHIFT", "Maj"},
      {"en", "BTN_YES", "Yes"},
      {"fr", "BTN_NO", "Non"},
      {"fr", "(Uses strftime format: %Y=year, %m=month, %d=day, %H=hour, %M=min, %S=sec)",
       "(Disponibles : {année}, {mois}, {jour}, {heure}, {minute}, {seconde})"},
      // Windows wording replaced by what is true here
      {"en", "Could not open readme.txt. Make sure the docs folder is present alongside Kestrel.exe.",
       "Could not open readme.txt. Make sure the docs folder is present beside the kestrel program."},
      {"fr", "No Windows download available for this release.",
       "Aucun téléchargement pour Linux n'est disponible pour cette version."},
      {"fr", "&Open...\tCtrl+O", "&Ouvrir...\tCtrl+O"},
      {"fr", "Cannot play file:", "Impossible de lire le fichier :"},
  };
  // The language is set again for every row because it is shared state. For example, the row "fr"
  // with BTN_NO must give "Non".
  for (const Case& c : cases) {
    SetLanguage(c.language);
    // The streamed language and key name the failing row, which the loop would otherwise hide.
    EXPECT_EQ(Translate(c.key), c.shown) << c.language << ": " << c.key;
    // TranslateUtf8 must agree with Translate on every row, including those with accented French
    // such as "téléchargement".
    EXPECT_EQ(TranslateUtf8(c.key), c.shown);
  }
}

// Only the exact two letters "fr" select French. A trailing blank, the full word or an empty code
// each report "en".
TEST_F(TranslateTest, LanguageCodeIsEnglishUnlessExactlyFrench) {
  for (const char* code : {"en", "de", "", "fr ", "french"}) {
    SetLanguage(code);
    EXPECT_EQ(LanguageCode(), "en") << code;
  }
  SetLanguage("fr");
  EXPECT_EQ(LanguageCode(), "fr");
}

// The "test:" prefix keeps these keys apart from the real texts registered in SetUp.
TEST_F(TranslateTest, RegistrationKeepsTheLastTextAndIgnoresOtherLanguages) {
  RegisterTranslation("en", "test: only English", "Only in English");
  RegisterTranslation("fr", "test: twice", "premier");
  RegisterTranslation("fr", "test: twice", "second");
  RegisterTranslation("de", "test: German", "Deutsch");
  SetLanguage("fr");
  EXPECT_EQ(Translate("test: twice"), "second");
  // The German registration was dropped, so neither table holds this key and the key itself comes
  // back.
  EXPECT_EQ(Translate("test: German"), "test: German");
  SetLanguage("en");
  EXPECT_EQ(Translate("test: only English"), "Only in English");
  EXPECT_EQ(Translate("test: twice"), "second");  // English has no text: the French one
}


// A plain test, not the fixture, because only environment variables are read. LC_ALL outranks
// LC_MESSAGES, which outranks LANG. French is chosen when the language part before '_', '.' or '@'
// is exactly "fr", so "frr_DE" stays English.
TEST(SystemLanguage, TheFirstLocaleVariableSetDecides) {
  struct Case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    const char* expected;
  } cases[] = {
      {nullptr, nullptr, nullptr, "en"},
      {nullptr, nullptr, "fr_FR.UTF-8", "fr"},
      {nullptr, nullptr, "fr", "fr"},
      {nullptr, nullptr, "fr@euro", "fr"},
      {nullptr, nullptr, "fr_CA", "fr"},
      {nullptr, nullptr, "de_DE.UTF-8", "en"},
      {nullptr, nullptr, "C", "en"},
      {nullptr, nullptr, "POSIX", "en"},
      {nullptr, nullptr, "C.UTF-8", "en"},
      {nullptr, nullptr, "frr_DE.UTF-8", "en"},  // North Frisian
      {nullptr, "fr_BE.UTF-8", "en_US.UTF-8", "fr"},
      {nullptr, "en_GB.UTF-8", "fr_FR.UTF-8", "en"},
      {"C", "fr_FR.UTF-8", "fr_FR.UTF-8", "en"},
      {"fr_CH.UTF-8", "en_US.UTF-8", "en_US.UTF-8", "fr"},
      {"", "", "fr_FR.UTF-8", "fr"},  // empty variables are skipped
  };
  for (const Case& c : cases) {
    // The three guards are destroyed at the end of each loop pass, so every row starts from its
    // own three values.
    test::ScopedEnv lc_all("LC_ALL", c.lc_all);
    test::ScopedEnv lc_messages("LC_MESSAGES", c.lc_messages);
    test::ScopedEnv lang("LANG", c.lang);
    // A null variable is printed as "-" so a failing row reads as its three inputs.
    EXPECT_EQ(SystemLanguage(), c.expected) << (c.lc_all ? c.lc_all : "-") << " / "
                                            << (c.lc_messages ? c.lc_messages : "-") << " / "
                                            << (c.lang ? c.lang : "-");
  }
}

}  // namespace
}  // namespace kestrel
