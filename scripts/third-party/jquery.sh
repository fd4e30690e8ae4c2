#!/usr/bin/env bash
# Fetches jQuery 3.3.1 as published on the npm registry, checks the package
# against the registry's integrity value and keeps its minified file and its
# license in third_party/jquery-3.3.1/. Run by hand; the tree keeps the result.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../third_party/jquery-3.3.1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
expected="$(npm view jquery@3.3.1 dist.integrity)"
tarball="$(npm pack jquery@3.3.1 --silent)"
actual="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
if [ "$actual" != "$expected" ]; then
  echo "jquery.sh: $tarball does not match the registry's integrity value" >&2
  echo "  registry: $expected" >&2
  echo "  package:  $actual" >&2
  exit 1
fi
tar xzf "$tarball"
mkdir -p "$out"
cp package/dist/jquery.min.js "$out/jquery.min.js"
cp package/LICENSE.txt "$out/LICENSE.txt"
echo "jquery.sh: $expected"
