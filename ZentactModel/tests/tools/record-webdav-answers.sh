#!/bin/sh
# Records the answers of the CardDAV servers Radicale and Xandikos that the WebDAV
# client's tests replay (webdav-answers/*.http: status line, header fields, body).
# Both servers run on loopback with temporary storage; run it again after a server
# upgrade and review the differences.
set -eu
out=$(cd "$(dirname "$0")/.." && pwd)/webdav-answers
work=$(mktemp -d)
trap 'kill $rpid $xpid 2>/dev/null; rm -rf "$work"' EXIT
R=http://127.0.0.1:47231
X=http://127.0.0.1:47232
mkdir -p "$work/rad/collection-root/user/book"
echo '{"tag": "VADDRESSBOOK"}' > "$work/rad/collection-root/user/book/.Radicale.props"
printf '[server]\nhosts = 127.0.0.1:47231\n[auth]\ntype = none\n[storage]\nfilesystem_folder = %s/rad\n' "$work" > "$work/rad.conf"
/usr/bin/radicale --config "$work/rad.conf" >/dev/null 2>&1 & rpid=$!
/usr/bin/xandikos -d "$work/xan" -l 127.0.0.1 -p 47232 --defaults >/dev/null 2>&1 & xpid=$!
sleep 3

xml() { printf '<?xml version="1.0" encoding="utf-8"?>%s' "$1" > "$work/body.xml"; }
# rec NAME METHOD URL DEPTH [curl options...]
rec() {
  name=$1 method=$2 url=$3 depth=$4; shift 4
  curl -s -i -u user:pw -X "$method" -H "Depth: $depth" -H 'Content-Type: text/xml; charset=UTF-8' \
    --data-binary @"$work/body.xml" "$@" "$url" > "$out/$name.http"
}

xml '<d:propfind xmlns:d="DAV:" xmlns:a="urn:ietf:params:xml:ns:carddav"><d:prop><d:current-user-principal/><d:principal-collection-set/><a:addressbook-home-set/><d:resourcetype/><d:supported-report-set/><d:current-user-privilege-set/><d:displayname/></d:prop></d:propfind>'
rec radicale-propfind-principal PROPFIND $R/user/ 0
rec xandikos-propfind-principal PROPFIND $X/user/ 0

printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:card-1\r\nFN:Ann Example\r\nN:Example;Ann;;;\r\nEND:VCARD\r\n' > "$work/card.vcf"
put() { curl -s -i -u user:pw -X PUT -H 'Content-Type: text/vcard' -H 'If-None-Match: *' --data-binary @"$work/card.vcf" "$2" > "$out/$1.http"; }
put radicale-put-card $R/user/book/card-1.vcf
put xandikos-put-card $X/user/contacts/addressbook/card-1.vcf
put radicale-put-card-again $R/user/book/card-1.vcf

xml '<d:propfind xmlns:d="DAV:"><d:prop><d:resourcetype/><d:getetag/><d:sync-token/><d:displayname/><d:getctag/></d:prop></d:propfind>'
rec radicale-propfind-book PROPFIND $R/user/book/ 1
rec xandikos-propfind-book PROPFIND $X/user/contacts/addressbook/ 1
rec radicale-propfind-missing PROPFIND $R/user/nothing/ 0
rec xandikos-propfind-missing PROPFIND $X/user/nothing/ 0

xml '<d:propfind xmlns:d="DAV:"><d:prop><d:supported-report-set/><d:current-user-privilege-set/><d:resourcetype/></d:prop></d:propfind>'
rec radicale-propfind-reports PROPFIND $R/user/book/ 0
rec xandikos-propfind-reports PROPFIND $X/user/contacts/addressbook/ 0

xml '<d:sync-collection xmlns:d="DAV:"><d:sync-token/><d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop></d:sync-collection>'
rec xandikos-sync-collection REPORT $X/user/contacts/addressbook/ 1
xml '<d:sync-collection xmlns:d="DAV:"><d:sync-token/><d:prop><d:getetag/></d:prop></d:sync-collection>'
rec radicale-sync-collection REPORT $R/user/book/ 1

xml '<d:principal-property-search xmlns:d="DAV:" test="anyof"><d:property-search><d:prop><d:displayname/></d:prop><d:match match-type="starts-with">us</d:match></d:property-search><d:prop><d:displayname/></d:prop></d:principal-property-search>'
rec radicale-principal-search REPORT $R/ 0
rec xandikos-principal-search REPORT $X/ 0
