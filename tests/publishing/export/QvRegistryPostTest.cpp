// The registry form's body, file name and reply rule.
#include "publishing/export/QvRegistryPost.h"

#include <gtest/gtest.h>

using namespace QvRegistryPost;

namespace {

struct BodyCase {
    const char* fault;
    QStringList lines;
    QStringList defaults;
    QString expected;
};

}  // namespace

// Names between double underscores are matched regardless of case. Boundary and date are filled
// only when defaults are given; empty defaults leave even them. A default with an empty name fills
// nothing, the first default of a name wins, and each template line gets CRLF.
TEST(QvRegistryPostTest, BuildMultipartBodyFillsOnlyWithTemplateAndDefaults) {
    const QString b = kBoundary;
    const std::vector<BodyCase> cases = {
        {"empty defaults keep boundary and date", {"__boundary value__", "__date__"}, {}, "__boundary value__\r\n__date__\r\n"},
        {"boundary and date replaced", {"__Boundary Value__", "d=__DATE__"}, {"x=1"}, b + "\r\nd=1/2/26\r\n"},
        {"default name in any case", {"__PROJECT__ and __project__"}, {"Project=Alpha"}, "Alpha and Alpha\r\n"},
        {"a line without a name fills nothing", {"__=__"}, {"=zz"}, "__=__\r\n"},
        {"the first line of a name wins", {"__a__"}, {"a=1", "a=2"}, "1\r\n"},
        {"empty template stays empty", {}, {"a=1"}, ""},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(BuildMultipartBody(c.lines, c.defaults, QStringLiteral("1/2/26")), c.expected);
    }
}

TEST(QvRegistryPostTest, BoundaryAndHeaders) {
    EXPECT_EQ(kBoundary, QStringLiteral("-----------------------------7d12eb15603be"));
    EXPECT_EQ(kContentType, QByteArray("multipart/form-data;boundary=---------------------------7d12eb15603be"));
    EXPECT_EQ(kPragma, QByteArray("no-cache"));
}

// Title, message type and event are joined by '_'. Each empty part is dropped together with its
// separator, " ver:" plus the version is added only when a version is set, and the whole name is
// quoted.
TEST(QvRegistryPostTest, QuotedFileNameLeavesOutWhatIsNotSet) {
    EXPECT_EQ(quotedFileName("Lab", "ADT", "A01", "2.5"), QStringLiteral("\"Lab_ADT_A01 ver:2.5.xml\""));
    EXPECT_EQ(quotedFileName("Lab", "", "A01", ""), QStringLiteral("\"Lab_A01.xml\""));
    EXPECT_EQ(quotedFileName("Lab", "ADT", "", ""), QStringLiteral("\"Lab_ADT.xml\""));
}

// Because __filename__ is replaced before __file__, a placeholder inside the inserted file text is
// never scanned again.
TEST(QvRegistryPostTest, FilenameIsFilledBeforeFile) {
    // The file name before the file: a file text naming the placeholder is sent as it stands.
    EXPECT_EQ(fillFile("n=__FileName__;f=__file__;", "\"L.xml\"", "<x>__filename__</x>"),
              QStringLiteral("n=\"L.xml\";f=<x>__filename__</x>;"));
    // Even with no defaults the two are filled.
    EXPECT_EQ(fillFile(BuildMultipartBody({"__filename__", "__file__"}, {}, "d"), "\"a.xml\"", "X"),
              QStringLiteral("\"a.xml\"\r\nX\r\n"));
}

TEST(QvRegistryPostTest, BodyBytesAreUtf8WithoutTrailingNul) {
    const QByteArray bytes = bodyBytes(QStringLiteral("é\r\n"));
    EXPECT_EQ(bytes, QByteArray("\xc3\xa9\r\n"));
}

// The trimmed reply must be "1", then whitespace, then non-empty text. That text, trimmed, is the
// identifier, and any other reply gives an empty string.
TEST(QvRegistryPostTest, RegistryIdentifierOfReplies) {
    const std::vector<std::pair<QString, QString>> cases = {
        {" 1 2.16.840.1.113883.19.1 ", "2.16.840.1.113883.19.1"},
        {"0 rejected", ""},
        {"1X", ""},
        {"1", ""},
        {"", ""},
        {"\r\n1 abc\r\n", "abc"},
    };
    for (const auto& [reply, id] : cases) {
        SCOPED_TRACE(reply.toStdString());
        EXPECT_EQ(registryIdentifier(reply), id);
    }
}
