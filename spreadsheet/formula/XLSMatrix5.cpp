// The dense matrix and the matrix worksheet functions MDETERM, MINVERSE and MMULT. A matrix
// argument is a reference, an area or an array; its cells read as numbers (logicals 1 or 0,
// numeric texts their number, other texts and blanks 0) and an error cell makes the result
// #VALUE!. A matrix of more than kMaxMatrixElements elements is #NUM! and never allocated.
#include "spreadsheet/formula/XLSMatrix5.h"

#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSFuncDispatch5.h"

#include <algorithm>
#include <cmath>

namespace xls {

namespace {

// Matrix arguments are popped from the evaluator's value stack, measured, copied into zero-filled
// dense matrices, computed on and pushed back as a number or an array. The order matters: the
// shape check comes before allocation, because it rejects missing cells, empty shapes and sizes
// above this limit, and the copying step relies on that. Helpers that fail while popping or
// copying have already pushed the error result, so their callers just return. Determinant and
// inverse eliminate on a working copy and leave the source matrix unchanged.
constexpr int64_t kMaxMatrixElements = 10'000'000;

// The columns and rows of a matrix argument; false with the error that is the result.
bool MatrixShape(const TXLSFormulaValue& AValue, int32_t& ACols, int32_t& ARows,
                 TXc12CellError& AError) {
    // Set up front, so every plain false return below reports errValue; only the size check
    // replaces it. On success AError still holds errValue and means nothing.
    AError = errValue;
    switch (AValue.RefType) {
    case xfrtRef:
    case xfrtArea:
        if (!AValue.Cells) return false;
        // Both corners belong to the area, hence the + 1: columns 2 to 4 are 4 - 2 + 1 = 3
        // columns.
        ACols = AValue.Col2 - AValue.Col1 + 1;
        ARows = AValue.Row2 - AValue.Row1 + 1;
        break;
    case xfrtArray:
        ACols = AValue.Array()->Width();
        ARows = AValue.Array()->Height();
        break;
    default:
        return false;
    }
    if (ACols <= 0 || ARows <= 0) return false;
    // Widened to 64 bits before multiplying, as the product of two large 32-bit counts could
    // overflow and slip under the limit.
    if (int64_t(ACols) * ARows > kMaxMatrixElements) {
        AError = errNum;
        return false;
    }
    return true;
}

// The square matrix of the function's one argument; nullptr after pushing the error.
std::unique_ptr<TXLSMatrix> PopSquareMatrix(TValueStack& S) {
    const TXLSFormulaValue v = S.PopRes();
    int32_t cols = 0, rows = 0;
    TXc12CellError err;
    if (!MatrixShape(v, cols, rows, err)) {
        S.Push(err);
        return nullptr;
    }
    if (cols != rows) {
        S.Push(errValue);
        return nullptr;
    }
    auto m = std::make_unique<TXLSMatrix>(cols, rows);
    // When copying fails, PopulateMatrix has pushed the error itself, so nullptr always means that
    // exactly one result is already on the stack.
    return S.PopulateMatrix(*m, v) ? std::move(m) : nullptr;
}

} // namespace

// ---- TXLSMatrix --------------------------------------------------------------------------------

TXLSMatrix::TXLSMatrix(int32_t ACols, int32_t ARows)
    : FCols(ACols), FRows(ARows),
      FMatrix(static_cast<std::size_t>(ACols) * static_cast<std::size_t>(ARows), 0.0) {}

void TXLSMatrix::SwapRows(int32_t ARow1, int32_t ARow2) {
    // std::swap_ranges needs ranges that do not overlap, so a row is not swapped with itself.
    // Callers may therefore pass equal rows freely.
    if (ARow1 != ARow2) std::swap_ranges(RowPtr(ARow1), RowPtr(ARow1) + FCols, RowPtr(ARow2));
}

// The comparison is strict, so the uppermost row wins a tie. Sizes are compared without sign: of 3
// and -5, the row holding -5 is chosen.
int32_t TXLSMatrix::PivotRow(int32_t ACol) const {
    int32_t best = ACol;
    for (int32_t r = ACol + 1; r < FRows; ++r)
        if (std::fabs(GetItems(ACol, r)) > std::fabs(GetItems(ACol, best))) best = r;
    return best;
}

bool TXLSMatrix::Determ(double& ARes) const {
    if (FCols != FRows || FCols == 0) return false;
    const int32_t n = FCols;
    if (n == 1) {
        ARes = FMatrix[0];
        return true;
    }
    // The two products are formed in long double, which where it is wider than double loses less
    // when they nearly cancel. For rows 1 2 and 3 4 this gives 1 * 4 - 2 * 3 = -2.
    if (n == 2) {
        const long double d = static_cast<long double>(GetItems(0, 0)) * GetItems(1, 1) -
                              static_cast<long double>(GetItems(0, 1)) * GetItems(1, 0);
        ARes = static_cast<double>(d);
        return true;
    }
    // LU factorisation with partial pivoting: the product of the pivots, negated per exchange.
    TXLSMatrix w(*this);
    double det = 1;
    for (int32_t q = 0; q < n; ++q) {
        const int32_t p = w.PivotRow(q);
        const double pivot = w.GetItems(q, p);
        // The pivot is the largest element left in the column, so zero means the whole rest of the
        // column is zero and the matrix is singular. That is a valid answer, hence true with 0.
        if (pivot == 0) {
            ARes = 0;
            return true;
        }
        // Each row exchange flips the determinant's sign. For rows 0 1 0, 2 0 0 and 0 0 3 the
        // first step exchanges two rows, giving -1 * 2 = -2, then the pivots 1 and 3 give -6.
        if (p != q) {
            w.SwapRows(p, q);
            det = -det;
        }
        det *= pivot;
        const double* rq = w.RowPtr(q);
        for (int32_t r = q + 1; r < n; ++r) {
            double* rr = w.RowPtr(r);
            const double f = rr[q] / pivot;
            if (f == 0) continue;
            // Starts right of the pivot column: the entries below the pivot would become zero but
            // are never read again, so they are left stale.
            for (int32_t c = q + 1; c < n; ++c)
                rr[c] -= f * rq[c];
        }
    }
    ARes = det;
    return true;
}

std::unique_ptr<TXLSMatrix> TXLSMatrix::Minor(int32_t ACol, int32_t ARow) const {
    if (ACol < 0 || ACol >= FCols || ARow < 0 || ARow >= FRows) return nullptr;
    auto m = std::make_unique<TXLSMatrix>(FCols - 1, FRows - 1);
    // mr and mc are the target positions and advance only for kept rows and columns, which closes
    // the gap left by the removed ones.
    for (int32_t r = 0, mr = 0; r < FRows; ++r) {
        if (r == ARow) continue;
        for (int32_t c = 0, mc = 0; c < FCols; ++c)
            if (c != ACol) m->SetItems(mc++, mr, GetItems(c, r));
        ++mr;
    }
    return m;
}

std::unique_ptr<TXLSMatrix> TXLSMatrix::Inverse() const {
    double det = 0;
    if (!Determ(det) || det == 0) return nullptr;
    const int32_t n = FCols;
    // Gauss-Jordan elimination with partial pivoting on a copy, the result starting as the
    // identity and taking every row operation.
    TXLSMatrix w(*this);
    auto res = std::make_unique<TXLSMatrix>(n, n);
    res->Diag();
    for (int32_t q = 0; q < n; ++q) {
        const int32_t p = w.PivotRow(q);
        const double pivot = w.GetItems(q, p);
        if (pivot == 0) return nullptr;
        // Both matrices must take the same exchange, or the result would no longer match the
        // working copy. No sign is tracked, since the inverse does not need one.
        w.SwapRows(p, q);
        res->SwapRows(p, q);
        double* wq = w.RowPtr(q);
        double* rq = res->RowPtr(q);
        // The pivot was copied to a local beforehand, because wq[q] itself becomes 1 during this
        // loop.
        for (int32_t c = 0; c < n; ++c) {
            wq[c] /= pivot;
            rq[c] /= pivot;
        }
        // Rows above the pivot are cleared as well as those below, so the working copy ends as the
        // identity and no back substitution is needed.
        for (int32_t r = 0; r < n; ++r) {
            if (r == q) continue;
            double* wr = w.RowPtr(r);
            // Kept by value, as wr[q] turns to zero inside the loop while the result's row still
            // needs the factor.
            const double f = wr[q];
            if (f == 0) continue;
            double* rr = res->RowPtr(r);
            for (int32_t c = 0; c < n; ++c) {
                wr[c] -= f * wq[c];
                rr[c] -= f * rq[c];
            }
        }
    }
    return res;
}

void TXLSMatrix::Mult(double AValue) {
    for (double& x : FMatrix)
        x *= AValue;
}

std::unique_ptr<TXLSMatrix> TXLSMatrix::Mult(const TXLSMatrix& AValue) const {
    if (AValue.FCols != FRows) return nullptr;
    auto res = std::make_unique<TXLSMatrix>(FCols, AValue.FRows);
    // Row i of the product is the sum over k of AValue(k, i) times row k of this matrix.
    for (int32_t i = 0; i < AValue.FRows; ++i) {
        double* out = res->RowPtr(i);
        // Sums build up in the zeros the constructor left. With a left row 1 2 and this matrix's
        // rows 3 and 4, out[0] becomes 3, then 3 + 8 = 11.
        for (int32_t k = 0; k < FRows; ++k) {
            const double a = AValue.GetItems(k, i);
            const double* row = FMatrix.data() + Index(0, k);
            for (int32_t j = 0; j < FCols; ++j)
                out[j] += a * row[j];
        }
    }
    return res;
}

void TXLSMatrix::Zero() {
    std::fill(FMatrix.begin(), FMatrix.end(), 0.0);
}

void TXLSMatrix::Diag() {
    Zero();
    for (int32_t i = 0; i < std::min(FCols, FRows); ++i)
        SetItems(i, i, 1);
}

void TXLSMatrix::Swap(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    std::swap(FMatrix[Index(ACol1, ARow1)], FMatrix[Index(ACol2, ARow2)]);
}

// ---- The worksheet functions -------------------------------------------------------------------

bool TValueStack::PopulateMatrix(TXLSMatrix& AMatrix, const TXLSFormulaValue& AValue) {
    // AMatrix must be newly made and have the shape MatrixShape reported for AValue: the loops
    // take their bounds from one or the other, and skipped rows rely on the initial zeros.
    if (AValue.RefType == xfrtArray) {
        const TXLSArrayItem& a = *AValue.Array();
        for (int32_t r = 0; r < AMatrix.Rows(); ++r)
            for (int32_t c = 0; c < AMatrix.Cols(); ++c) {
                const TXLSVarValue& v = a.Item(c, r);
                double d = 0;
                switch (v.ValType) {
                case xfvtFloat:
                    d = v.vFloat;
                    break;
                case xfvtBoolean:
                    d = v.vBool ? 1 : 0;
                    break;
                case xfvtString:
                    if (!TextToFloat(v.vStr, d)) d = 0;
                    break;
                case xfvtError:
                    Push(errValue);
                    return false;
                default:
                    break;
                }
                AMatrix.SetItems(c, r, d);
            }
        return true;
    }
    // Rows past the sheet's last row hold nothing: they stay 0.
    const int32_t lastRow = std::min(AValue.Row2, AValue.Cells->GetLastRow());
    // If the area begins below the last row, the loop does not run and the matrix stays all zeros.
    for (int32_t r = AValue.Row1; r <= lastRow; ++r)
        for (int32_t c = AValue.Col1; c <= AValue.Col2; ++c) {
            double d = 0;
            bool empty = false;
            if (GetCellValueFloat(AValue.Cells, c, r, d, empty) != errUnknown) {
                Push(errValue);
                return false;
            }
            // Sheet positions are shifted to start at zero: with Col1 = 3, sheet column 5 goes to
            // matrix column 2.
            AMatrix.SetItems(c - AValue.Col1, r - AValue.Row1, empty ? 0 : d);
        }
    return true;
}

void TValueStack::PushMatrix(const TXLSMatrix& AMatrix) {
    auto arr = std::make_unique<TXLSArrayItem>(AMatrix.Cols(), AMatrix.Rows());
    for (int32_t r = 0; r < AMatrix.Rows(); ++r)
        for (int32_t c = 0; c < AMatrix.Cols(); ++c) {
            const double d = AMatrix.GetItems(c, r);
            // An element that overflowed or became NaN turns into an error on its own, leaving the
            // other elements as numbers.
            if (std::isfinite(d))
                arr->Add(c, r, d);
            else
                arr->Add(c, r, errNum);
        }
    Push(std::move(arr));
}

void fn::Mdeterm(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    const std::unique_ptr<TXLSMatrix> m = PopSquareMatrix(S);
    if (!m) return;
    double det = 0;
    // The return value can be ignored, as PopSquareMatrix only hands over square matrices with at
    // least one row.
    m->Determ(det);
    S.PushNum(det);
}

void fn::Minverse(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    const std::unique_ptr<TXLSMatrix> m = PopSquareMatrix(S);
    if (!m) return;
    const std::unique_ptr<TXLSMatrix> inv = m->Inverse();
    if (!inv) return S.Push(errValue);
    S.PushMatrix(*inv);
}

void fn::Mmult(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    // The last argument is on top of the stack, so the right-hand matrix is popped first. Its
    // shape is also checked first, so its error wins when both are bad.
    const TXLSFormulaValue v2 = S.PopRes();
    const TXLSFormulaValue v1 = S.PopRes();
    int32_t cols1 = 0, rows1 = 0, cols2 = 0, rows2 = 0;
    TXc12CellError err;
    if (!MatrixShape(v2, cols2, rows2, err) || !MatrixShape(v1, cols1, rows1, err))
        return S.Push(err);
    if (cols1 != rows2) return S.Push(errValue);
    // Two small arguments can have a huge product: 5000 rows by 1 column times 1 row by 5000
    // columns would need 25,000,000 elements.
    if (int64_t(rows1) * cols2 > kMaxMatrixElements) return S.Push(errNum);
    TXLSMatrix m2(cols2, rows2), m1(cols1, rows1);
    if (!S.PopulateMatrix(m2, v2) || !S.PopulateMatrix(m1, v1)) return;
    // Mult takes the left operand as its parameter, so this is m1 x m2. The cols1 and rows2 check
    // above guarantees a non-null result to dereference.
    S.PushMatrix(*m2.Mult(m1));
}

} // namespace xls
