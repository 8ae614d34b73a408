// The tier runs in the ANSI code page it asks for (run.sh passes it in
// ZOZUDU_ANSI_CODE_PAGE): Wine takes the code page from the host's locale,
// and a locale missing on the host silently gives 1252, which would leave
// the double-byte paths untried.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "ansi_text.h"
#include "wine_test.h"

namespace {

TEST(CodePage, IsTheOneTheTierAskedFor) {
  const char* asked = std::getenv("ZOZUDU_ANSI_CODE_PAGE");
  ASSERT_NE(asked, nullptr) << "run.sh names the code page";
  EXPECT_EQ(std::to_string(GetACP()), asked);
  EXPECT_EQ(wine::ansi_max_char_size(), GetACP() == 932 ? 2u : 1u);
}

}  // namespace
