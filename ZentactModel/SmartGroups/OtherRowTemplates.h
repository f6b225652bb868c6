#pragma once
// The custom-field, yes/no and "does not contain" rows of the smart-group editor.
//
// CustomRowTemplate compares a custom field chosen by its label: the stored key path is
// "field.customField:" followed by the label; the row is configured with the bare
// "field.customField:" and shows the label in labelTextField.
//
// Threads: interface models for the main thread.

#include "RowTemplate.h"

namespace zentact {

class CustomRowTemplate : public RowTemplate {
public:
  static QString customFieldKeyPath() { return QStringLiteral("field.customField:"); }
  using RowTemplate::RowTemplate;
  // Made on first access like the base row's right-hand field.
  const std::shared_ptr<TextFieldModel>& labelTextField();
  QList<RowView> templateViews() override;
  void setPredicate(const predicate::PredicatePtr& predicate) override;
  predicate::PredicatePtr predicateWithSubpredicates(
      const QList<predicate::PredicatePtr>& subpredicates = {}) override;
  // 1.0 for a comparison whose key path is longer than "field.customField:" and starts
  // with it; 0.0 otherwise.
  double matchForPredicate(const predicate::PredicatePtr& predicate) override;

private:
  std::shared_ptr<TextFieldModel> labelTextField_;
};

// Only the key pop-up.
class BooleanRowTemplate : public RowTemplate {
public:
  using RowTemplate::RowTemplate;
  QList<RowView> templateViews() override;
};

// The key and operator pop-ups, the operators worded "is set" and "is not set".
class BooleanRowTemplate2 : public RowTemplate {
public:
  using RowTemplate::RowTemplate;
  QList<RowView> templateViews() override;
};

// Every base view; of four operators the second is worded "does not contain".
class DoesNotContainRowTemplate : public RowTemplate {
public:
  using RowTemplate::RowTemplate;
  QList<RowView> templateViews() override;
};

} // namespace zentact
