#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include "SettingKeys.h"
#include "SettingsStore.h"
#include "support/ExpectMessage.h"

namespace {

const char* const kTextKeys[] = {SettingKey::MP3BitRate, SettingKey::OggMinRate, SettingKey::OggMaxRate,
                                 SettingKey::WaveType, SettingKey::CpuInterval};
const char* const kFlagKeys[] = {SettingKey::AddId3Title, SettingKey::AddId3Track, SettingKey::AddId3Album,
                                 SettingKey::EjectCD,     SettingKey::SaveTitle,   SettingKey::AutoCPU,
                                 SettingKey::AutoWizard,  SettingKey::RefuseOverwrite};

// Each test gets a store of its own in a temporary folder, never the user's.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
    }

    QString StoreFile() const { return dir_.path() + "/Bramwick/Tarnhollow.conf"; }

    // Stores a value the way another program (or a hand edit) would.
    void StoreRaw(const QString& name, const QVariant& value) {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Bramwick", "Tarnhollow");
        settings.setValue(name, value);
    }

    QByteArray StoreText() const {
        QFile file(StoreFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void ReplaceStoreText(const QByteArray& text) {
        QFile file(StoreFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QTemporaryDir dir_;
};

TEST_F(SettingsStoreTest, FirstReadCreatesAnEmptyStoreAndEveryValueReadsAsMissing) {
    ASSERT_FALSE(QFile::exists(StoreFile()));
    EXPECT_EQ(ReadBoolSetting(SettingKey::EjectCD), false);
    EXPECT_TRUE(QFile::exists(StoreFile()));
    EXPECT_TRUE(StoreText().isEmpty());

    for (const char* key : kTextKeys)
        EXPECT_EQ(ReadSetting(key), QString(MissingText)) << key;
    for (const char* key : kFlagKeys)
        EXPECT_FALSE(ReadBoolSetting(key)) << key;
}

TEST_F(SettingsStoreTest, TextsRoundTripExactly) {
    // An empty text is a stored value, not a missing one; texts that look
    // like lists, numbers or escapes come back as written.
    const QString texts[] = {"3", "", "DVI IMA ADPCM", "a, b", "@Variant(x)", "1 = 2; 3 # 4",
                             QString::fromUtf8("Mötley Crüe – ☃"), "  padded  "};
    for (const QString& text : texts) {
        WriteSetting(SettingKey::CpuInterval, text);
        EXPECT_EQ(ReadSetting(SettingKey::CpuInterval), text);
    }
}

TEST_F(SettingsStoreTest, FlagsAreStoredAsTheIntegersOneAndZero) {
    WriteBoolSetting(SettingKey::AutoCPU, true);
    EXPECT_TRUE(ReadBoolSetting(SettingKey::AutoCPU));
    EXPECT_TRUE(StoreText().contains("autoCPU=1\n")) << StoreText().constData();

    WriteBoolSetting(SettingKey::AutoCPU, false);
    EXPECT_FALSE(ReadBoolSetting(SettingKey::AutoCPU));
    EXPECT_TRUE(StoreText().contains("autoCPU=0\n")) << StoreText().constData();
}

TEST_F(SettingsStoreTest, AnyNonZeroIntegerReadsAsTrue) {
    const struct {
        QVariant stored;
        bool expected;
    } cases[] = {{"2", true}, {"-1", true}, {"0", false}, {"4294967295", true}, {7, true}};
    for (const auto& c : cases) {
        StoreRaw(SettingKey::EjectCD, c.stored);
        EXPECT_EQ(ReadBoolSetting(SettingKey::EjectCD), c.expected) << c.stored.toString().toStdString();
    }
}

TEST_F(SettingsStoreTest, AFlagThatIsNotAnIntegerRaisesAnErrorNamingTheValue) {
    const QVariant wrong[] = {"yes", "true", "1.5", "", "4294967296", QStringList{"1", "2"}};
    for (const QVariant& stored : wrong) {
        StoreRaw(SettingKey::AutoWizard, stored);
        EXPECT_THROW_MESSAGE(ReadBoolSetting(SettingKey::AutoWizard), ESettingsError, "Invalid data type for 'wazid'");
    }
}

TEST_F(SettingsStoreTest, ATextStoredAsAnotherTypeRaisesAnErrorNamingTheValue) {
    StoreRaw(SettingKey::MP3BitRate, QStringList{"br128", "br320"});
    EXPECT_THROW_MESSAGE(ReadSetting(SettingKey::MP3BitRate), ESettingsError, "Invalid data type for 'MP3BitRate'");
}

TEST_F(SettingsStoreTest, EveryReadSeesTheStoreAsItIsNow) {
    WriteSetting(SettingKey::MP3BitRate, "br128");
    ASSERT_EQ(ReadSetting(SettingKey::MP3BitRate), "br128");

    ReplaceStoreText("[General]\nMP3BitRate=br320\nejectCD=1\n");
    EXPECT_EQ(ReadSetting(SettingKey::MP3BitRate), "br320");
    EXPECT_TRUE(ReadBoolSetting(SettingKey::EjectCD));
}

TEST_F(SettingsStoreTest, AStoreThatCannotBeCreatedReadsAsMissingAndRefusesWrites) {
    // The store's folder would have to be made below a plain file.
    QFile blocker(dir_.path() + "/not-a-folder");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker.fileName());

    EXPECT_EQ(ReadSetting(SettingKey::OggMinRate), QString(MissingText));
    EXPECT_FALSE(ReadBoolSetting(SettingKey::AddId3Album));
    EXPECT_THROW(WriteSetting(SettingKey::OggMinRate, "br96"), ESettingsError);
    EXPECT_THROW(WriteBoolSetting(SettingKey::AddId3Album, true), ESettingsError);
}

TEST(EnsureTrailingBackslash, EndsThePathInExactlyOneSeparator) {
    const struct {
        QString path, expected;
    } cases[] = {{"/home/ann/Music", "/home/ann/Music/"},
                 {"/home/ann/Music/", "/home/ann/Music/"},
                 {"/", "/"},
                 {"Music", "Music/"},
                 {"", "/"}};
    for (const auto& c : cases)
        EXPECT_EQ(EnsureTrailingBackslash(c.path), c.expected) << c.path.toStdString();
}

}  // namespace
