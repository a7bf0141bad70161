/*
 * Looks up resources by name and checks that case is ignored and that a failed lookup throws
 * EResNotFound.
 */
#include "base/Errors.h"
#include "base/Resources.h"

#include <gtest/gtest.h>

namespace tirilo {

TEST(Resources, NamesIgnoreCaseAndAMissingOneIsReportedByTheNameAsAsked)
{
    const QByteArray stored = LoadResource("1BILD");
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_EQ(LoadResource("1Bild"), stored);
    EXPECT_TRUE(HasResource("119bild"));
    for (const char* name : {"7Bild", "107Bild", "7Sound"}) {
        EXPECT_FALSE(HasResource(name)) << name;
        try {
            LoadResource(name);
            ADD_FAILURE() << name;
        } catch (const EResNotFound& e) {
            // The message keeps the spelling asked for, so "7Bild" must not come back as "7BILD".
            EXPECT_EQ(e.Message(), std::string("Ressource ") + name + " nicht gefunden");
        }
    }
}

} // namespace tirilo
