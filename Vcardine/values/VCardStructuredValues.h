#pragma once
// The structured values: address (ADR, 7 slots), name (N, 5 slots), organisation
// (ORG), gender (GENDER), geographic position (GEO of 2.1/3.0) and the custom
// label/value pair (X-CUSTOM). Components are separated by ';' and written with
// semicolons escaped in every version.
//
// Thread-safety: one thread at a time.

#include "Vcardine/values/VCardValue.h"

#include <QStringList>

#include <array>

namespace zentact::vcard {

class VCardAddressValue : public VCardValue {
public:
  enum Slot { PoBox, Extended, Street, Locality, Region, PostalCode, Country, SlotCount };

  QString type() const override;
  const QStringList& poBox() const { return m_items[PoBox]; }
  void setPoBox(const QStringList& v) { m_items[PoBox] = v; }
  const QStringList& extended() const { return m_items[Extended]; }
  void setExtended(const QStringList& v) { m_items[Extended] = v; }
  const QStringList& street() const { return m_items[Street]; }
  void setStreet(const QStringList& v) { m_items[Street] = v; }
  const QStringList& locality() const { return m_items[Locality]; }
  void setLocality(const QStringList& v) { m_items[Locality] = v; }
  const QStringList& region() const { return m_items[Region]; }
  void setRegion(const QStringList& v) { m_items[Region] = v; }
  const QStringList& postalCode() const { return m_items[PostalCode]; }
  void setPostalCode(const QStringList& v) { m_items[PostalCode] = v; }
  const QStringList& country() const { return m_items[Country]; }
  void setCountry(const QStringList& v) { m_items[Country] = v; }

  bool parse(const QString& text, int version, VCardDateFormatter& formatter) override;
  void generate(QString& out, int version, VCardDateFormatter& formatter) const override;

private:
  std::array<QStringList, SlotCount> m_items;
};

class VCardNValue : public VCardValue {
public:
  enum Slot { Last, First, Middle, Prefix, Suffix, SlotCount };

  QString type() const override;
  const QStringList& last() const { return m_items[Last]; }
  void setLast(const QStringList& v) { m_items[Last] = v; }
  const QStringList& first() const { return m_items[First]; }
  void setFirst(const QStringList& v) { m_items[First] = v; }
  const QStringList& middle() const { return m_items[Middle]; }
  void setMiddle(const QStringList& v) { m_items[Middle] = v; }
  const QStringList& prefix() const { return m_items[Prefix]; }
  void setPrefix(const QStringList& v) { m_items[Prefix] = v; }
  const QStringList& suffix() const { return m_items[Suffix]; }
  void setSuffix(const QStringList& v) { m_items[Suffix] = v; }
  // True when no slot holds a text.
  bool isEmpty() const;

  bool parse(const QString& text, int version, VCardDateFormatter& formatter) override;
  void generate(QString& out, int version, VCardDateFormatter& formatter) const override;

private:
  std::array<QStringList, SlotCount> m_items;
};

class VCardOrgValue : public VCardValue {
public:
  QString type() const override;
  // The organisation name, then its units.
  const QStringList& parts() const { return m_parts; }
  void setParts(const QStringList& parts) { m_parts = parts; }

  // Appends the parts read after any parts already present.
  bool parse(const QString& text, int version, VCardDateFormatter& formatter) override;
  void generate(QString& out, int version, VCardDateFormatter& formatter) const override;

private:
  QStringList m_parts;
};

class VCardGenderValue : public VCardValue {
public:
  QString type() const override;
  const QString& sex() const { return m_sex; }
  void setSex(const QString& sex) { m_sex = sex; }
  const QString& identity() const { return m_identity; }
  void setIdentity(const QString& identity) { m_identity = identity; }

  bool parse(const QString& text, int version, VCardDateFormatter& formatter) override;
  void generate(QString& out, int version, VCardDateFormatter& formatter) const override;

private:
  QString m_sex, m_identity;
};

class VCardGeoValue : public VCardValue {
public:
  QString type() const override;
  double latitude() const { return m_latitude; }
  void setLatitude(double v) { m_latitude = v; }
  double longitude() const { return m_longitude; }
  void setLongitude(double v) { m_longitude = v; }

  // Rejects a text without ';' or ',' (the numbers stay as they were).
  bool parse(const QString& text, int version, VCardDateFormatter& formatter) override;
  // "%.6f;%.6f" in every version.
  void generate(QString& out, int version, VCardDateFormatter& formatter) const override;

private:
  double m_latitude = 0, m_longitude = 0;
};

class VCardCustomValue : public VCardValue {
public:
  // Has no type name.
  const QString& label() const { return m_label; }
  void setLabel(const QString& label) { m_label = label; }
  const QString& value() const { return m_value; }
  void setValue(const QString& value) { m_value = value; }

  // Label-=+=-Value; one part is the value alone.
  bool parse(const QString& text, int version, VCardDateFormatter& formatter) override;
  void generate(QString& out, int version, VCardDateFormatter& formatter) const override;

private:
  QString m_label, m_value;
};

} // namespace zentact::vcard
