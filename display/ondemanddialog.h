#ifndef ONDEMANDDIALOG_H
#define ONDEMANDDIALOG_H

#include <QPointer>

#include <functional>

class QAbstractButton;
class _FileDialog;

// A file dialog made when it is first needed: at the first click of a button
// that shows it or the first call of get(). Until then neither the dialog nor
// the thread of its folder model exists. The dialog goes with this holder.
class OnDemandDialog
{
public:
    // Makes the dialog and sets it up (modes, filters, connections).
    using Make = std::function<_FileDialog *()>;

    explicit OnDemandDialog(Make make = nullptr);
    ~OnDemandDialog();
    OnDemandDialog(const OnDemandDialog &) = delete;
    OnDemandDialog &operator=(const OnDemandDialog &) = delete;

    void setMaker(Make make);
    // The dialog, made now when it is not yet.
    _FileDialog *get() const;
    _FileDialog *operator->() const { return get(); }
    operator _FileDialog *() const { return get(); }
    bool made() const { return !dialog.isNull(); }
    // Every click of the button shows the dialog in front.
    void showOnClick(QAbstractButton *button) const;

private:
    Make make;
    mutable QPointer<_FileDialog> dialog;
};

#endif
