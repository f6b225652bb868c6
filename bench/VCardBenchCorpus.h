#pragma once
// The generated 10,000-card vCard 3.0 text that the vCard benchmarks read. Every card
// has names, an organisation and title, two e-mail addresses (one labelled through its
// group), two phones, an address with its format country, a folded note, tags, a
// birthday, REV and UID; with `photos` every 20th card also has an inline photo of
// about 8 KB, with `links` every card a web page, a social profile and a messaging
// address.

#include <QByteArray>
#include <QString>

inline QString vCardBenchCorpus(bool photos, bool links) {
  QString photo64;
  if (photos) {
    QByteArray photo;
    for (int i = 0; i < 6000; ++i) photo += char((i * 131) & 0xff);
    photo64 = QString::fromLatin1(photo.toBase64());
  }
  QString out;
  out.reserve(12 * 1024 * 1024);
  for (int i = 0; i < 10000; ++i) {
    const QString n = QString::number(i);
    out += u"BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Zentact//Bench//EN\r\n"_qs;
    out += u"N:Müller-"_qs + n + u";Jürgen;Maria;Dr.;\r\nFN:Dr. Jürgen Maria Müller-"_qs + n +
           u"\r\n"_qs;
    out += u"ORG:Acme\\, Inc.;Research & Development\r\nTITLE:Senior Engineer\r\n"_qs;
    out += u"item1.EMAIL;type=INTERNET;type=pref:juergen"_qs + n +
           u"@example.com\r\nitem1.X-ABLabel:_$!<Other>!$_\r\n"_qs;
    out += u"EMAIL;type=INTERNET;type=HOME:j"_qs + n + u"@example.org\r\n"_qs;
    out += u"TEL;type=CELL;type=VOICE;type=pref:+49 170 555"_qs + n +
           u"\r\nTEL;type=WORK:+49 30 1234 "_qs + n + u"\r\n"_qs;
    out += u"item2.ADR;type=HOME;type=pref:;;Hauptstraße "_qs + n +
           u";Berlin;;10115;Germany\r\nitem2.X-ABADR:de\r\n"_qs;
    out +=
        u"NOTE:Met at the conference\\, 2019.\\nLikes coffee\\; black. Prefers e-mail over phone "
        u"calls and lo\r\n"
        " ng meetings\\, speaks German\\, English and a bit of French.\r\n"_qs;
    out +=
        u"CATEGORIES:Work,Berlin,VIP\r\nBDAY;value=date:1980-06-01\r\nREV:2023-10-01T12:00:00Z\r\n"_qs;
    out += u"UID:5AD380FD-B2DE-4261-BA99-"_qs + n.rightJustified(12, u'0') + u"\r\n"_qs;
    if (links) {
      out += u"URL;type=WORK:https://example.com/"_qs + n + u"\r\n"_qs;
      out += u"X-SOCIALPROFILE;type=instagram:https://www.instagram.com/juergen"_qs + n +
             u"\r\nIMPP;X-SERVICE-TYPE=Skype:skype:juergen"_qs + n + u"\r\n"_qs;
    }
    if (photos && i % 20 == 0) {
      out += u"PHOTO;ENCODING=b;TYPE=JPEG:"_qs;
      for (qsizetype p = 0; p < photo64.size(); p += 74)
        out += (p ? u" "_qs : QString()) + photo64.mid(p, 74) + u"\r\n"_qs;
    }
    out += u"END:VCARD\r\n"_qs;
  }
  return out;
}
