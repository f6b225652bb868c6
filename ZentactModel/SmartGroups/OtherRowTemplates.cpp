#include "OtherRowTemplates.h"

#include <QCoreApplication>

namespace zentact {

using predicate::ComparisonPredicate;
using predicate::Expression;
using predicate::ExpressionType;
using predicate::PredicatePtr;

namespace {
QString tr(const char* text) {
  return QCoreApplication::translate("SmartGroupRows", text);
}
} // namespace

const std::shared_ptr<TextFieldModel>& CustomRowTemplate::labelTextField() {
  if (!labelTextField_) {
    labelTextField_ = std::make_shared<TextFieldModel>();
    const RowView last = lastBaseView();
    if (last.textField) {
      const ControlStyle& from = last.textField->style;
      labelTextField_->style.frame = from.frame;
      labelTextField_->style.controlSize = from.controlSize;
      labelTextField_->style.font = from.font;
      labelTextField_->style.drawsBackground = from.drawsBackground;
      labelTextField_->style.backgroundColor = from.backgroundColor;
      labelTextField_->style.textColor = from.textColor;
      labelTextField_->style.delegate = from.delegate;
    }
  }
  return labelTextField_;
}

QList<RowView> CustomRowTemplate::templateViews() {
  QList<RowView> views = baseTemplateViews();
  views.insert(1, RowView{nullptr, nullptr, labelTextField()});
  return views;
}

double CustomRowTemplate::matchForPredicate(const PredicatePtr& p) {
  const auto row = asComparison(p);
  if (!row || row->leftExpression()->type() != ExpressionType::KeyPath) return 0.0;
  const QString& keyPath = row->leftExpression()->keyPath();
  return keyPath.startsWith(customFieldKeyPath()) && keyPath.size() > customFieldKeyPath().size()
             ? 1.0
             : 0.0;
}

void CustomRowTemplate::setPredicate(const PredicatePtr& p) {
  const auto row = asComparison(p);
  if (!row || row->leftExpression()->type() != ExpressionType::KeyPath) {
    baseSetPredicate(p);
    return;
  }
  labelTextField()->objectValue = row->leftExpression()->keyPath().mid(customFieldKeyPath().size());
  baseSetPredicate(ComparisonPredicate::make(Expression::keyPath(customFieldKeyPath()),
                                             row->rightExpression(), row->predicateOperatorType()));
}

PredicatePtr CustomRowTemplate::predicateWithSubpredicates(const QList<PredicatePtr>&) {
  const auto row = asComparison(basePredicate());
  if (!row) return basePredicate();
  const QString label = labelTextField()->objectValue.toString().value_or(QString());
  return ComparisonPredicate::make(Expression::keyPath(customFieldKeyPath() + label),
                                   row->rightExpression(), row->predicateOperatorType());
}

QList<RowView> BooleanRowTemplate::templateViews() {
  return baseTemplateViews().mid(0, 1);
}

QList<RowView> BooleanRowTemplate2::templateViews() {
  PopUpButtonModel& popUp = operatorPopUp();
  if (popUp.numberOfItems() == 2) {
    // The separator raises the count, so the wording is applied once.
    popUp.insertSeparator(0);
    popUp.setTitle(1, tr("is set"));
    popUp.setTitle(2, tr("is not set"));
  }
  return baseTemplateViews().mid(0, 2);
}

QList<RowView> DoesNotContainRowTemplate::templateViews() {
  if (operatorPopUp().numberOfItems() == 4) operatorPopUp().setTitle(1, tr("does not contain"));
  return baseTemplateViews();
}

} // namespace zentact
