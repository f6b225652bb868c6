#include "RowTemplate.h"

namespace zentact {

using predicate::ComparisonPredicate;
using predicate::Expression;
using predicate::ExpressionType;
using predicate::PredicateKind;

PopUpButtonModel::PopUpButtonModel(const QStringList& titles) {
  for (const QString& title : titles) items.append(Item{title});
}

void PopUpButtonModel::setTitle(qsizetype index, const QString& title) {
  if (index >= 0 && index < items.size()) items[index].title = title;
}

qsizetype PopUpButtonModel::entryIndexOfItem(qsizetype index) const {
  if (index < 0 || index >= items.size() || items[index].isSeparator()) return -1;
  qsizetype entry = 0;
  for (qsizetype i = 0; i < index; ++i) entry += items[i].isSeparator() ? 0 : 1;
  return entry;
}

qsizetype PopUpButtonModel::itemIndexOfEntry(qsizetype entry) const {
  if (entry < 0) return -1;
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (items[i].isSeparator()) continue;
    if (entry-- == 0) return i;
  }
  return -1;
}

void PopUpButtonModel::selectItemAtIndex(qsizetype index) {
  if (index >= 0 && index < items.size()) selectedIndex = static_cast<int>(index);
}

void DatePickerModel::copySettingsFrom(const DatePickerModel& other) {
  style.controlSize = other.style.controlSize;
  style.font = other.style.font;
  datePickerStyle = other.datePickerStyle;
  datePickerMode = other.datePickerMode;
  elements = other.elements;
  style.drawsBackground = other.style.drawsBackground;
  style.backgroundColor = other.style.backgroundColor;
  style.textColor = other.style.textColor;
  calendar = other.calendar;
  locale = other.locale;
  timeZone = other.timeZone;
  dateValue = other.dateValue;
  minDate = other.minDate;
  maxDate = other.maxDate;
  style.delegate = other.style.delegate;
}

std::shared_ptr<const ComparisonPredicate> asComparison(const predicate::PredicatePtr& p) {
  if (!p || p->kind() != PredicateKind::Comparison) return nullptr;
  return std::static_pointer_cast<const ComparisonPredicate>(p);
}

predicate::PredicatePtr directComparison(const predicate::ExpressionPtr& left,
                                         predicate::Operator op, const basis::KeyValue& constant) {
  return ComparisonPredicate::make(left, Expression::constant(constant), op);
}

namespace {

// The platform row's own wording of each operator, before a template retitles it.
QString defaultOperatorTitle(predicate::Operator op) {
  using predicate::Operator;
  switch (op) {
    case Operator::LessThan:
      return QStringLiteral("is less than");
    case Operator::LessThanOrEqualTo:
      return QStringLiteral("is less than or equal to");
    case Operator::GreaterThan:
      return QStringLiteral("is greater than");
    case Operator::GreaterThanOrEqualTo:
      return QStringLiteral("is greater than or equal to");
    case Operator::EqualTo:
      return QStringLiteral("is");
    case Operator::NotEqualTo:
      return QStringLiteral("is not");
    case Operator::Matches:
      return QStringLiteral("matches");
    case Operator::Like:
      return QStringLiteral("is like");
    case Operator::BeginsWith:
      return QStringLiteral("begins with");
    case Operator::EndsWith:
      return QStringLiteral("ends with");
    case Operator::In:
      return QStringLiteral("is in");
    case Operator::CustomSelector:
      return QStringLiteral("custom");
    case Operator::Contains:
      return QStringLiteral("contains");
    case Operator::Between:
      return QStringLiteral("is between");
  }
  return QString();
}

} // namespace

RowTemplate::RowTemplate(Configuration configuration)
    : configuration_(std::move(configuration)),
      leftPopUp_(std::make_shared<PopUpButtonModel>(configuration_.leftKeyPaths)),
      operatorPopUp_(std::make_shared<PopUpButtonModel>()) {
  for (const auto op : configuration_.operators)
    operatorPopUp_->items.append(PopUpButtonModel::Item{defaultOperatorTitle(op)});
  if (configuration_.rightView == RightView::datePicker)
    rightPicker_ = std::make_shared<DatePickerModel>();
  else
    rightField_ = std::make_shared<TextFieldModel>();
}

QList<RowView> RowTemplate::baseTemplateViews() const {
  return {RowView{leftPopUp_}, RowView{operatorPopUp_},
          rightPicker_ ? RowView{nullptr, rightPicker_} : RowView{nullptr, nullptr, rightField_}};
}

QList<RowView> RowTemplate::templateViews() {
  return baseTemplateViews();
}

double RowTemplate::baseMatchForPredicate(const predicate::PredicatePtr& p) const {
  const auto comparison = asComparison(p);
  if (!comparison || comparison->leftExpression()->type() != ExpressionType::KeyPath) return 0.0;
  const bool keyOffered =
      configuration_.leftKeyPaths.contains(comparison->leftExpression()->keyPath());
  const bool operatorOffered =
      configuration_.operators.contains(comparison->predicateOperatorType());
  return keyOffered && operatorOffered ? 1.0 : 0.0;
}

double RowTemplate::matchForPredicate(const predicate::PredicatePtr& p) {
  return baseMatchForPredicate(p);
}

void RowTemplate::baseSetPredicate(const predicate::PredicatePtr& p) {
  const auto comparison = asComparison(p);
  if (!comparison) return;
  if (comparison->leftExpression()->type() == ExpressionType::KeyPath)
    leftPopUp_->selectItemAtIndex(
        configuration_.leftKeyPaths.indexOf(comparison->leftExpression()->keyPath()));
  operatorPopUp_->selectItemAtIndex(operatorPopUp_->itemIndexOfEntry(
      configuration_.operators.indexOf(comparison->predicateOperatorType())));
  const auto& right = comparison->rightExpression();
  if (right->type() != ExpressionType::ConstantValue) return;
  const auto value = right->constantValue().toValue();
  if (!value) return;
  if (rightPicker_) {
    if (const auto date = value->toDate()) rightPicker_->dateValue = *date;
  } else {
    rightField_->objectValue = *value;
  }
}

void RowTemplate::setPredicate(const predicate::PredicatePtr& p) {
  baseSetPredicate(p);
}

predicate::PredicatePtr RowTemplate::basePredicate() const {
  if (configuration_.leftKeyPaths.isEmpty() || configuration_.operators.isEmpty()) return nullptr;
  const QString keyPath = configuration_.leftKeyPaths.value(leftPopUp_->selectedIndex);
  const auto op = configuration_.operators.value(
      operatorPopUp_->entryIndexOfItem(operatorPopUp_->selectedIndex),
      configuration_.operators.first());
  const basis::Value constant =
      rightPicker_ ? basis::Value(rightPicker_->dateValue) : rightField_->objectValue;
  return ComparisonPredicate::make(Expression::keyPath(keyPath), Expression::constant(constant), op,
                                   configuration_.modifier, configuration_.options);
}

predicate::PredicatePtr RowTemplate::predicateWithSubpredicates(
    const QList<predicate::PredicatePtr>&) {
  return basePredicate();
}

} // namespace zentact
