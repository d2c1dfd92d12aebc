#!/usr/bin/python3
# Makes goods.xls, the old-workbook fixture of the import tests (Debian: python3-xlwt).
# A header row, text, whole and fractional numbers, a date, a date-time, a time, an
# empty row, and a second sheet that is not read.
import datetime
import xlwt

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("货物")
date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
stamp = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss")
time = xlwt.easyxf(num_format_str="hh:mm:ss")
for c, name in enumerate(["品名", "数量", "单价", "日期", "时刻", "时间"]):
    sheet.write(0, c, name)
sheet.write(1, 0, "螺丝")
sheet.write(1, 1, 12)
sheet.write(1, 2, 1.25)
sheet.write(1, 3, datetime.date(2000, 10, 12), date)
sheet.write(1, 4, datetime.datetime(2000, 10, 12, 12, 29, 10), stamp)
sheet.write(1, 5, datetime.time(12, 29, 10), time)
sheet.write(3, 0, "垫圈")
book.add_sheet("其他").write(0, 0, "不读")
book.save("goods.xls")
