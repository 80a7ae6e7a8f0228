#include "Fixtures.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

TEST(Startup, FirstRunCreatesEmptySettingsAndShowsCollection) {
    ProgramFolder folder;
    folder.addSet(QStringLiteral("Alpha"), 1);
    Program program(folder);
    ASSERT_TRUE(program.start()) << program.shell.texts().join(u'|').toStdString();
    EXPECT_EQ(ReadBytes(folder.file(QStringLiteral("zVantorix.ini"))), QByteArray("\r\n"));
    EXPECT_TRUE(program.shell.messages.empty()) << program.shell.texts().join(u'|').toStdString();
    EXPECT_EQ(program.main.fraCollection.caption, QStringLiteral("Collection : 1 Shipset(s) : 8 Ships"));
}

}  // namespace
}  // namespace vx::test
