#pragma once
// Date, time and UTC-offset values. A date-time value keeps broken-down components
// (each field present or absent, with an optional zone) so that partial dates such as
// the birthday --0412 survive reading and writing.
//
// Thread-safety: one thread at a time.

#include "Vcardine/VCardDateFormatter.h"
#include "Vcardine/values/VCardValue.h"

#include "basis/time/Date.h"

#include <optional>

namespace zentact::vcard {

class VCardDateTimeValue : public VCardValue {
public:
  // "date", "time", "date-time", "date-and-or-time" or "timestamp"; empty components.
  static std::shared_ptr<VCardDateTimeValue> valueWithType(const QString& type);
  // A "timestamp" holding the instant's fields in UTC, zone UTC; none for no date.
  static std::shared_ptr<VCardDateTimeValue> valueWithDate(std::optional<basis::Date> date);

  QString type() const override { return m_type; }
  const VCardDateComponents& comps() const { return m_comps; }
  void setComps(const VCardDateComponents& comps) { m_comps = comps; }
  // The output pattern for the components present.
  QString dateFormatForVersion(int version) const;

  // Helpers of parsing; each consumes from the front of text (a view: no copies).
  static void parseDate(QStringView& text, VCardDateComponents& comps);
  static void parseTime(QStringView& text, VCardDateComponents& comps);
  // Reads a field of width numDigits (4 or 2); none when the field is absent or omitted.
  static std::optional<int> scanNumberFromString(QStringView& text, int numDigits,
                                                 bool allowOmission);

  // Rejects a date-time or timestamp text with neither 'T' nor a space.
  bool parse(const QString& text, int version, VCardDateFormatter& formatter) override;
  void generate(QString& out, int version, VCardDateFormatter& formatter) const override;

private:
  QString m_type;
  VCardDateComponents m_comps;
};

class VCardUTCOffsetValue : public VCardValue {
public:
  QString type() const override;
  // Seconds east of UTC.
  int offset() const { return m_offset; }
  void setOffset(int seconds) { m_offset = seconds; }

  bool parse(const QString& text, int version, VCardDateFormatter& formatter) override;
  // -05:00 in 2.1 and 3.0, -0500 in 4.0; seconds are not written.
  void generate(QString& out, int version, VCardDateFormatter& formatter) const override;

private:
  int m_offset = 0;
};

} // namespace zentact::vcard
