/*
 * Holds a file dialog that a maker function makes on first use, or a plain _FileDialog when no
 * maker is set. The QPointer turns null if the dialog is deleted elsewhere, and get() then makes a
 * new one.
 */
#include "display/ondemanddialog.h"

#include <QAbstractButton>

#include "display/_filedialog.h"
#include "display/widgethelpers.h"

OnDemandDialog::OnDemandDialog(Make make) : make(std::move(make))
{
}

OnDemandDialog::~OnDemandDialog()
{
    delete dialog.data();
}

void OnDemandDialog::setMaker(Make m)
{
    make = std::move(m);
}

_FileDialog *OnDemandDialog::get() const
{
    if (dialog.isNull())
        dialog = make ? make() : new _FileDialog;
    return dialog.data();
}

void OnDemandDialog::showOnClick(QAbstractButton *button) const
{
    if (button)
        QObject::connect(button, &QAbstractButton::clicked, button, [this] { showInFront(get()); });
}
