#!/usr/bin/env bash
# tools/check-layers.sh against a copy of the tree's layers with one include
# planted at a time: every spelling of an upward include must be caught and
# named, and the includes each layer is allowed must still pass.
#   check-layers-test.sh SOURCE_ROOT
set -euo pipefail
src=$(cd "${1:?the source tree}" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

mkdir -p "$tmp/tree/tests" "$tmp/tree/resources"
cp -R "$src"/{base,platform,scripts,components,chrome,dialogs,app,cli} "$tmp/tree/"
cp -R "$src/tests/support" "$tmp/tree/tests/"
cp "$src"/resources/*.ui "$tmp/tree/resources/"
cd "$tmp/tree"

check() { bash "$src/tools/check-layers.sh" "$tmp/tree" >"$tmp/out" 2>&1; }

failures=0
if ! check; then
    echo "FAIL: the tree as it stands is refused:" && cat "$tmp/out"
    failures=1
fi

# A window description naming one header for a promoted control.
ui() {
    printf '<ui version="4.0"><customwidgets><customwidget><class>X</class>'
    printf '<header%s>%s</header></customwidget></customwidgets></ui>' "$@"
}

# expected | file planted (an existing one is put back after) | its text (printf %b)
cases=(
    "refused|dialogs/Planted.h|#include \"app/Main.h\""
    "refused|dialogs/Planted.h|#  include \"app/Main.h\""
    "refused|dialogs/Planted.h|  # include \"app/Main.h\""
    "refused|dialogs/Planted.h|#\tinclude\t<app/Main.h>"
    "refused|dialogs/Planted.h|#include <app/Main.h>"
    "refused|dialogs/Planted.h|#include \"../app/Main.h\""
    "refused|dialogs/Planted.h|#include \"./../app/Main.h\""
    "refused|platform/qt/Planted.h|#include \"../../app/x.h\""
    "refused|chrome/Planted.h|#include \"..\\\\dialogs\\\\About.h\""
    "refused|chrome/Planted.h|#include \\\\\n    \"dialogs/About.h\""
    "refused|scripts/Planted.h|%:include \"components/StyledButton.h\""
    "refused|platform/Planted.h|#include \"qt/WindowSystem.h\""
    "refused|components/Planted.cpp|#include \"ui_Options.h\""
    "refused|dialogs/Planted.cpp|#include \"ui_Main.h\""
    "refused|platform/qt/Planted.cpp|#include \"components/HintStyler.h\""
    "refused|cli/Planted.cpp|#include \"chrome/QtText.h\""
    "refused|base/Planted.h|#include \"tests/support/TempDir.h\""
    "refused|app/Planted.cpp|#include <tests/app/Helper.h>"
    "refused|base/Planted.h|#include <QString>"
    "refused|platform/posix/Planted.cpp|# include <QtCore/QFile>"
    "refused|scripts/Planted.h|#include \"QObject\""
    "refused|cli/Planted.cpp|#include <qglobal.h>"
    "refused|tests/support/Planted.h|#include <QObject>"
    "refused|tests/support/Planted.h|#include \"platform/qt/WindowSystem.h\""
    "refused|tests/support/Planted.h|#include \"FakeServices.h\""
    "refused|resources/Options.ui|$(ui '' app/ColorListView.h)"
    "refused|resources/About.ui|$(ui ' location="global"' app/Main.h)"
    "refused|resources/Planted.ui|$(ui '' components/StyledButton.h)"
    "refused|cli/Planted.cpp|std::unordered_map<std::string, int> names;"
    "refused|scripts/Planted.h|using Names = std::unordered_set<std::string>;"
    "refused|platform/Planted.cpp|using namespace std;\nunordered_multimap<string, int> keys;"
    "refused|app/Planted.cpp|QHash<QString, int> rows;"
    "refused|base/Planted.h|/* a table */ std::size_t h = std::hash<std::string_view>{}(name);"
    "refused|tests/support/Planted.h|QSet<QString> seen;"
    "refused|cli/Planted.cpp|const char* s = \"//\"; std::unordered_map<std::string, int> m;"
    "refused|scripts/Planted.cpp|boost::unordered_flat_map<std::string, int> names;"
    "refused|app/Planted.cpp|const uint h = qHash(name);"
    "refused|cli/Planted.cpp|const auto h = ccp::keys::HashUpper(name);"
    "refused|platform/Planted.cpp|std::size_t h = ccp::KeyedStringHash{}(key);"
    "allowed|cli/Planted.cpp|const char* s = \"std::unordered_map<int, int> /*\"; int n;"
    "allowed|tests/support/Planted.h|const auto h = ccp::keys::HashUpper(name);"
    "allowed|cli/Planted.cpp|// not a std::unordered_map<std::string, int>, a TextMap\nccp::TextMap<int> names;"
    "allowed|scripts/Planted.h|/* std::unordered_set\n   std::hash<std::string> */ int n;"
    "allowed|dialogs/Planted.h|#include \"../chrome/EPCtrls.h\""
    "allowed|dialogs/Planted.cpp|#include \"ui_About.h\""
    "allowed|app/Planted.cpp|#  include <dialogs/About.h>"
    "allowed|platform/qt/Planted.h|#include \"../Registry.h\""
    "allowed|cli/Planted.cpp|#include <queue>\n#include <quadmath.h>"
    "allowed|tests/support/Planted.h|#include \"MemoryRegistryStore.h\""
    "allowed|tests/support/QtPlanted.h|#include <QObject>\n#include \"app/Main.h\""
    "allowed|resources/Main.ui|$(ui '' app/ColorListView.h)"
)
for case in "${cases[@]}"; do
    IFS='|' read -r expected file text <<<"$case"
    text=${case#"$expected|$file|"}
    [ -e "$file" ] && cp "$file" "$tmp/kept"
    printf '%b\n' "$text" >"$file"
    status=0
    check || status=$?
    if [ "$expected" = refused ] && { [ $status -ne 1 ] || ! grep -q "^$file:" "$tmp/out"; }; then
        echo "FAIL: not refused (exit $status) in $file: $text" && cat "$tmp/out"
        failures=$((failures + 1))
    elif [ "$expected" = allowed ] && [ $status -ne 0 ]; then
        echo "FAIL: refused in $file: $text" && cat "$tmp/out"
        failures=$((failures + 1))
    fi
    if [ -e "$tmp/kept" ]; then mv "$tmp/kept" "$file"; else rm "$file"; fi
done
[ $failures -eq 0 ] && echo "check-layers: ${#cases[@]} plantings judged right"
exit $((failures > 0))
