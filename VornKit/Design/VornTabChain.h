#pragma once
// Qt chains Tab stops in the order widgets were created. Views that rebuild part of themselves
// (new rows, a replaced block in the middle) would then send Tab to the rebuilt part last, so they
// re-chain their stops in layout order after each rebuild.

class QWidget;

/// Chains the Tab stops among `root`'s descendants in the order their layouts place them (depth
/// first; children outside any layout follow their parent's laid-out ones). For right-to-left
/// layouts this is still reading order, since layouts keep their logical order.
void vornChainTabStopsInLayoutOrder(QWidget& root);
