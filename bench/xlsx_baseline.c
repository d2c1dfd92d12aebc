/* The baseline of the workbook export: bare libxlsxwriter in constant-memory mode writing
 * the cells export_bench writes (title, heading, rows x 8: number, two texts, three
 * numbers, a date, a text). Its own program: libxlsxwriter and QuaZip cannot share one.
 * Usage: xlsx_baseline OUT.xlsx [ROWS] */
#include <stdio.h>
#include <stdlib.h>
#include <xlsxwriter.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const long rows = argc > 2 ? atol(argv[2]) : 1000000;
    lxw_workbook_options options = {.constant_memory = LXW_TRUE};
    lxw_workbook* book = workbook_new_opt(argv[1], &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "数据表");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    const char* heads[] = {"编号", "名称", "类别", "数量", "单价", "金额", "日期", "备注"};
    worksheet_write_string(sheet, 0, 0, "数据表", NULL);
    for (int c = 0; c < 8; ++c)
        worksheet_write_string(sheet, 1, c, heads[c], NULL);
    char text[64];
    for (long i = 0; i < rows; ++i) {
        const lxw_row_t r = (lxw_row_t)(i + 2);
        worksheet_write_number(sheet, r, 0, (double)(i + 1), NULL);
        snprintf(text, sizeof text, "商品%ld", i);
        worksheet_write_string(sheet, r, 1, text, NULL);
        snprintf(text, sizeof text, "类别%ld", i % 17);
        worksheet_write_string(sheet, r, 2, text, NULL);
        worksheet_write_number(sheet, r, 3, (double)(i % 1000), NULL);
        worksheet_write_number(sheet, r, 4, (double)(i % 997) / 7.0, NULL);
        worksheet_write_number(sheet, r, 5, (double)(i % 991) * 3.25, NULL);
        lxw_datetime d = {2000, 1, 1, 0, 0, 0};
        d.day += (int)(i % 28);
        worksheet_write_datetime(sheet, r, 6, &d, date);
        snprintf(text, sizeof text, "备注文字 %ld", i % 313);
        worksheet_write_string(sheet, r, 7, text, NULL);
    }
    return workbook_close(book) == LXW_NO_ERROR ? 0 : 1;
}
