#!/usr/bin/env bash
# The release package, built twice from copies of the source tree in two temporary folders
# (different paths, different times): the zips and the DLLs must be byte-identical; then the
# zip's content, the DLL's version resource and its exports are checked.
#   check_package.sh <source root> <objdump> <windres>
set -uo pipefail
root=$1 objdump=$2 windres=$3
export LC_ALL=C.UTF-8

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
version=$(sed -n 's/^inline constexpr char kVersionText\[\] = "\([0-9.]*\)";$/\1/p' "$root/src/shell/plugin_identity.h")
description=$(sed -n 's/^inline constexpr char kPluginDescription\[\] = "\(.*\)";$/\1/p' "$root/src/shell/plugin_identity.h")
zip=Corvalin-$version-win32.zip

package_in() {  # folder
  mkdir -p "$1/source"
  tar -C "$root" --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -C "$1/source" -xf -
  "$1/source/scripts/package" --build-dir "$1/build" --out "$1/dist" >"$1/package.log" 2>&1 ||
    { cat "$1/package.log"; fail "scripts/package failed in $1"; return 1; }
}

first=$tmp/first
second=$tmp/a-second-folder/with-a-longer-path
package_in "$first" || exit 1
sleep 2
package_in "$second" || exit 1

for f in "$zip" "$zip.sha256"; do
  cmp "$first/dist/$f" "$second/dist/$f" || fail "$f differs between the two builds"
done
cmp "$first/build/bin/Corvalin.dll" "$second/build/bin/Corvalin.dll" || fail "Corvalin.dll differs between the two builds"
echo "reproducible: $(cat "$first/dist/$zip.sha256")"
(cd "$first/dist" && sha256sum -c --quiet "$zip.sha256") || fail "$zip.sha256 does not match the zip"

# The zip's entries: names as Explorer on a Chinese Windows reads them (code page 936) and
# as other tools do (the Unicode path field), in a fixed order with a fixed date.
listing=$(python3 - "$first/dist/$zip" <<'PY'
import struct, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for info in z.infolist():
        raw = info.filename.encode("utf-8" if info.flag_bits & 0x800 else "cp437")
        name = raw.decode("cp936")
        unicode_name = name
        extra = info.extra
        while len(extra) >= 4:
            tag, size = struct.unpack("<HH", extra[:4])
            if tag == 0x7075:
                unicode_name = extra[9:4 + size].decode("utf-8")
            extra = extra[4 + size:]
        print("%s|%s|%04d-%02d-%02d %02d:%02d:%02d|%d" % ((name, unicode_name) + info.date_time + (info.file_size,)))
PY
)
echo "zip content:"
sed 's/^/  /' <<<"$listing"
names=$(cut -d'|' -f1 <<<"$listing" | tr '\n' ' ')
[[ $names == "Corvalin.dll 使用说明.txt LICENSE.txt SHA256SUMS " ]] || fail "zip holds '$names'"
[[ $(cut -d'|' -f2 <<<"$listing" | tr '\n' ' ') == "$names" ]] || fail "Unicode path names differ from the names"
[[ $(cut -d'|' -f3 <<<"$listing" | sort -u) == "1980-01-01 00:00:00" ]] || fail "entries carry dates other than the fixed one"

unpacked=$tmp/unpacked
mkdir -p "$unpacked"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$first/dist/$zip" "$unpacked"
cd "$unpacked" || exit 1
mv -- "$(python3 -c 'print("使用说明.txt".encode("cp936").decode("cp437"))')" 使用说明.txt 2>/dev/null
sha256sum -c --quiet SHA256SUMS || fail "SHA256SUMS does not match the files"
cmp Corvalin.dll "$first/build/bin/Corvalin.dll" || fail "the zip's DLL is not the built one"
[[ $(head -c 3 使用说明.txt | od -An -tx1 | tr -d ' ') == efbbbf ]] || fail "使用说明.txt has no UTF-8 byte order mark"
iconv -f UTF-8 -t UTF-8 使用说明.txt >/dev/null || fail "使用说明.txt is not UTF-8"
grep -q "Corvalin $version" 使用说明.txt || fail "使用说明.txt does not name version $version"
for word in '#设置主人' 监控 回复 查询 删除所有ID 屏蔽 屏蔽列表 解除屏蔽 状态 帮助 复读 无艾特复读 屏蔽.ini '插件数据\Corvalin'; do
  grep -qF -- "$word" 使用说明.txt || fail "使用说明.txt does not mention $word"
done
[[ $(grep -c $'\r$' 使用说明.txt) == $(wc -l <使用说明.txt) ]] || fail "使用说明.txt has lines without CRLF"
grep -q 'Corvalin developers' LICENSE.txt || fail "LICENSE.txt does not name the copyright holders"

# The DLL: no timestamp, no debug information, no build path, the version resource, exports.
header=$("$objdump" -p Corvalin.dll)
grep -qE '^Time/Date[[:space:]]+Thu Jan  1 00:00:00 1970' <<<"$header" || fail "the PE header carries a timestamp"
"$objdump" -h Corvalin.dll | grep -q '\.debug' && fail "the DLL carries debug sections"
for path in "$tmp" "$root"; do
  grep -qaF -- "$path" Corvalin.dll && fail "the DLL holds the build path $path"
done
resource=$("$windres" -i Corvalin.dll -J coff -O rc) || fail "no resource section"
expected_description=$(python3 -c 'import sys; print("".join("\\x%x" % ord(c) for c in sys.argv[1]))' "$description")
IFS=. read -r major minor patch <<<"$version"
grep -qE "FILEVERSION $major, $minor, $patch, 0\$" <<<"$resource" || fail "FILEVERSION is not $version"
grep -qF "VALUE \"FileVersion\", \"$version\"" <<<"$resource" || fail "FileVersion text is not $version"
grep -qF 'VALUE "ProductName", "Corvalin"' <<<"$resource" || fail "ProductName is not Corvalin"
grep -qF "VALUE \"FileDescription\", L\"$expected_description\"" <<<"$resource" ||
  fail "FileDescription is not the plugin's description"
echo "version resource:"
grep -E 'FILEVERSION|VALUE' <<<"$resource" | sed 's/^/  /'
bash "$root/tests/shell/check_exports.sh" pe "$objdump" Corvalin.dll || fail "exports"

if ((failures)); then
  echo "$failures package check(s) failed"
  exit 1
fi
echo "all package checks passed"
