// A small dense matrix of doubles for the matrix worksheet functions (MDETERM, MINVERSE, MMULT).
// Indices are zero-based and name the column before the row, as worksheet areas do; they are not
// validated. Elimination uses partial pivoting, so the determinant and the inverse cost O(n³).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace xls {

class TXLSMatrix {
public:
    // A matrix of ACols x ARows zeros.
    TXLSMatrix(int32_t ACols, int32_t ARows);

    int32_t Cols() const { return FCols; }
    int32_t Rows() const { return FRows; }
    double GetItems(int32_t ACol, int32_t ARow) const { return FMatrix[Index(ACol, ARow)]; }
    void SetItems(int32_t ACol, int32_t ARow, double AValue) {
        FMatrix[Index(ACol, ARow)] = AValue;
    }

    // False for a matrix that is not square (ARes untouched); else the determinant in ARes.
    bool Determ(double& ARes) const;
    // The matrix without column ACol and row ARow; nullptr for an index outside the matrix.
    std::unique_ptr<TXLSMatrix> Minor(int32_t ACol, int32_t ARow) const;
    // The inverse; nullptr when the matrix is not square or singular.
    std::unique_ptr<TXLSMatrix> Inverse() const;
    // Every element times AValue.
    void Mult(double AValue);
    // The product AValue x this (AValue on the left); nullptr when AValue's column count differs
    // from this matrix's row count.
    std::unique_ptr<TXLSMatrix> Mult(const TXLSMatrix& AValue) const;
    void Zero();
    // Zero, then 1 on the diagonal.
    void Diag();
    void Swap(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);

private:
    // Row-major inside: eliminations work on whole rows.
    std::size_t Index(int32_t ACol, int32_t ARow) const {
        return static_cast<std::size_t>(ARow) * static_cast<std::size_t>(FCols) +
               static_cast<std::size_t>(ACol);
    }
    double* RowPtr(int32_t ARow) { return FMatrix.data() + Index(0, ARow); }
    void SwapRows(int32_t ARow1, int32_t ARow2);
    // The row at or below ACol whose element in column ACol is largest in size.
    int32_t PivotRow(int32_t ACol) const;

    int32_t FCols, FRows;
    std::vector<double> FMatrix;
};

} // namespace xls
