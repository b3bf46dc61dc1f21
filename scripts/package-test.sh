#!/usr/bin/env bash
# Builds the Debian package from a copy of the sources (the tests already ran, so without them),
# checks it with lintian, installs it with apt, runs the installed program, removes it again and
# checks that the system's files are as they were before. Run as root on Debian 12.
#   scripts/package-test.sh [--keep DIR]   (--keep: leave the .deb in DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
keep=
if [[ ${1-} == --keep ]]; then keep=$(readlink -f "$2"); fi
bash scripts/install-deps.sh --package

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/quilto"
tar --exclude-vcs --exclude='./build*' --exclude='./obj-*' --exclude='./debian/quilto' \
    --exclude='./debian/.debhelper' -cf - . | tar -C "$work/quilto" -xf -
(cd "$work/quilto" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" DEB_BUILD_PROFILES=nocheck \
   dpkg-buildpackage -us -uc -b)
deb=$(ls "$work"/quilto_*.deb)
# lintian ends with a failure on any error; warnings are shown.
lintian --fail-on error "$work"/quilto_*.changes
dpkg-deb --contents "$deb"
[[ -n $keep ]] && cp "$deb" "$keep/"

# The system's files outside what changes anyway (apt's lists and caches, logs, temporaries).
files() {
  find /usr /etc /opt /var/lib -xdev \( -path /var/lib/apt/lists \) -prune -o -print 2>/dev/null |
    sort
}
removable() { apt-get -s autoremove 2>/dev/null | grep '^Remv' | sort || true; }
files > "$work/before"
removable > "$work/removable-before"

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$deb"
/usr/bin/quilto --version | grep -qx 'Quilto 6.4'
empty=$(mktemp -d)
(cd "$empty" && /usr/bin/quilto --folder . --agenda 2026-12-14 > /dev/null)
rm -rf "$empty"
[[ -x /usr/libexec/quilto/quilto-window && -x /usr/libexec/quilto/quilto-ics ]]
[[ -f /usr/share/doc/quilto/QUILTO.DOC ]]
apt-get purge -y -qq quilto
# On a machine where nothing was left to remove before, apt's own autoremove; elsewhere only
# what installing the package brought is removed, and packages that were removable before stay.
if [[ ! -s $work/removable-before ]]; then
  apt-get autoremove --purge -y -qq
else
  removable > "$work/removable-after"
  comm -13 "$work/removable-before" "$work/removable-after" | awk '{print $2}' > "$work/brought"
  if [[ -s $work/brought ]]; then xargs apt-get purge -y -qq < "$work/brought"; fi
fi
files > "$work/after"
if ! diff -u "$work/before" "$work/after"; then
  echo "package-test: the system's files differ after removing the package" >&2
  exit 1
fi
echo "package-test: built, checked, installed, ran and removed $(basename "$deb")"
