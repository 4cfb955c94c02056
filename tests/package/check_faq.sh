#!/usr/bin/env bash
# The FAQ is in both places an operator reads, the README and the guide in the package: the
# same questions in the same order (the guide's "问：" lines, the README's "**问：…**" lines),
# each document quoting in its own style (the guide “…”, the README 「…」).
#   check_faq.sh <source root>
set -uo pipefail
root=$1
export LC_ALL=C.UTF-8

guide=$(sed -n 's/\r$//; s/^问：\(.*\)$/\1/p' "$root/packaging/使用说明.txt")
readme=$(sed -n 's/^\*\*问：\(.*\)\*\*$/\1/p' "$root/README.md" | sed 's/「/“/g; s/」/”/g')
if [[ -z $guide ]]; then
  echo "FAIL: 使用说明.txt has no FAQ (lines starting with 问：)"
  exit 1
fi
if [[ $guide != "$readme" ]]; then
  echo "FAIL: the FAQ questions of README.md and 使用说明.txt differ:"
  diff <(echo "$guide") <(echo "$readme") | sed 's/^/  /'
  exit 1
fi
echo "the FAQ of README.md and 使用说明.txt: the same $(wc -l <<<"$guide") questions"
